// The startup benchmark's baseline: a bare WebKitGTK window that loads one small page from a
// custom scheme and prints "BARE-READY" on standard output when the load has finished. It draws as the
// program's windows do (hardware acceleration chosen the same way).
#include "platform/acceleration.h"

#include <cstdio>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace {

constexpr char kPage[] = "<!doctype html><html><head><meta charset=\"utf-8\"><title>bare</title></head>"
                         "<body><p>bare</p></body></html>";

void serve(WebKitURISchemeRequest* request, gpointer) {
    GInputStream* stream = g_memory_input_stream_new_from_data(kPage, sizeof kPage - 1, nullptr);
    webkit_uri_scheme_request_finish(request, stream, sizeof kPage - 1, "text/html");
    g_object_unref(stream);
}

void load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer) {
    if (event == WEBKIT_LOAD_FINISHED) {
        std::printf("BARE-READY\n");
        std::fflush(stdout);
    }
}

} // namespace

int main(int argc, char** argv) {
    gtk_init(&argc, &argv);
    WebKitWebContext* context = webkit_web_context_get_default();
    webkit_web_context_register_uri_scheme(context, "bench", serve, nullptr, nullptr);
    webkit_security_manager_register_uri_scheme_as_secure(webkit_web_context_get_security_manager(context),
                                                          "bench");
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 1180, 760);
    GtkWidget* view = webkit_web_view_new_with_context(context);
    velmor::platform::choose_acceleration(webkit_web_view_get_settings(WEBKIT_WEB_VIEW(view)));
    g_signal_connect(view, "load-changed", G_CALLBACK(load_changed), nullptr);
    gtk_container_add(GTK_CONTAINER(window), view);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), "bench://page.invalid/index.html");
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}
