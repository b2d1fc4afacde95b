// The chat-list benchmark's WebKitGTK window: loads the test-only chat-list page at the given address
// and prints "CHAT-LIST " and what the page reports through its "bench" message handler, then quits.
// It draws as the program's windows do (hardware acceleration chosen the same way).
#include "platform/acceleration.h"

#include <cstdio>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace {

void report(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer) {
    JSCValue* value = webkit_javascript_result_get_js_value(result);
    char* text = jsc_value_to_string(value);
    std::printf("CHAT-LIST %s\n", text);
    std::fflush(stdout);
    g_free(text);
    gtk_main_quit();
}

} // namespace

int main(int argc, char** argv) {
    gtk_init(&argc, &argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: chat_list_webview URL\n");
        return 2;
    }
    WebKitUserContentManager* content = webkit_user_content_manager_new();
    g_signal_connect(content, "script-message-received::bench", G_CALLBACK(report), nullptr);
    webkit_user_content_manager_register_script_message_handler(content, "bench");
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 1180, 760);
    GtkWidget* view = webkit_web_view_new_with_user_content_manager(content);
    g_object_unref(content);
    velmor::platform::choose_acceleration(webkit_web_view_get_settings(WEBKIT_WEB_VIEW(view)));
    gtk_container_add(GTK_CONTAINER(window), view);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), argv[1]);
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}
