/*
 * Forwards window operations to the GTK window and the WebKit webview held in the shared Impl,
 * keeping no state beside it. Visibility, focus, title and size are asked of the toolkit at each
 * call, so they follow changes the user makes, while the label and document id are read from Impl.
 * The navigation guard and close handler are only stored here.
 */
#include "platform/app_impl.h"
#include "platform/asset_origin.h"

namespace velmor::platform {

Window::Window(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

Window::~Window() {
    // GTK's destroy call needs a real widget, so an Impl whose window pointer is null is skipped.
    if (impl_->window != nullptr) {
        gtk_widget_destroy(impl_->window);
    }
}

const std::string& Window::label() const {
    return impl_->label;
}

void Window::show() {
    gtk_widget_show(impl_->window);
}
void Window::hide() {
    gtk_widget_hide(impl_->window);
}
void Window::present() {
    gtk_window_present(GTK_WINDOW(impl_->window));
}
void Window::unminimize() {
    gtk_window_deiconify(GTK_WINDOW(impl_->window));
}

bool Window::is_visible() const {
    return gtk_widget_get_visible(impl_->window);
}

namespace {
// The GdkWindow exists only once the widget is realized; before that each state reads as false.
// The state is a bit mask, so a window both maximized and fullscreen still matches a test for
// fullscreen alone.
bool has_state(GtkWidget* widget, GdkWindowState state) {
    GdkWindow* gdk = gtk_widget_get_window(widget);
    return gdk != nullptr && (gdk_window_get_state(gdk) & state) != 0;
}
} // namespace

bool Window::is_minimized() const {
    return has_state(impl_->window, GDK_WINDOW_STATE_ICONIFIED);
}
bool Window::is_maximized() const {
    return gtk_window_is_maximized(GTK_WINDOW(impl_->window));
}
bool Window::is_focused() const {
    return gtk_window_is_active(GTK_WINDOW(impl_->window));
}
bool Window::is_fullscreen() const {
    return has_state(impl_->window, GDK_WINDOW_STATE_FULLSCREEN);
}
bool Window::is_resizable() const {
    return gtk_window_get_resizable(GTK_WINDOW(impl_->window));
}
bool Window::is_decorated() const {
    return gtk_window_get_decorated(GTK_WINDOW(impl_->window));
}

std::string Window::title() const {
    // GTK returns null for a window that never got a title, and a std::string must not be built
    // from null.
    const char* title = gtk_window_get_title(GTK_WINDOW(impl_->window));
    return title ? title : "";
}

void Window::set_title(const std::string& title) {
    gtk_window_set_title(GTK_WINDOW(impl_->window), title.c_str());
}

// Measures the webview rather than the window, in logical pixels: a width of 800 at a scale factor
// of 2 covers 1600 device pixels.
Size Window::inner_size() const {
    return {gtk_widget_get_allocated_width(GTK_WIDGET(impl_->webview)),
            gtk_widget_get_allocated_height(GTK_WIDGET(impl_->webview))};
}

Size Window::outer_size() const {
    Size size;
    gtk_window_get_size(GTK_WINDOW(impl_->window), &size.width, &size.height);
    return size;
}

double Window::scale_factor() const {
    return gtk_widget_get_scale_factor(impl_->window);
}

std::string Window::current_url() const {
    const char* uri = webkit_web_view_get_uri(impl_->webview);
    return uri ? uri : "";
}

void Window::load_url(const std::string& url) {
    webkit_web_view_load_uri(impl_->webview, url.c_str());
}

void Window::set_navigation_guard(NavigationGuard guard) {
    impl_->guard = std::move(guard);
}

void Window::set_close_request_handler(CloseRequestHandler handler) {
    impl_->close_handler = std::move(handler);
}

DocumentId Window::document() const {
    return impl_->document;
}

void Window::evaluate_script(const std::string& script) {
    // The length is passed explicitly, so the script's end does not depend on a terminating NUL.
    // With no callback given, the call returns at once, and neither the script's result nor an
    // exception it throws comes back.
    webkit_web_view_evaluate_javascript(impl_->webview, script.c_str(), static_cast<gssize>(script.size()),
                                        nullptr, nullptr, nullptr, nullptr, nullptr);
}

bool Window::set_timers_throttled_while_hidden(bool throttled) {
    static constexpr std::string_view kFeature = "HiddenPageDOMTimerThrottling";
    WebKitSettings* settings = webkit_web_view_get_settings(impl_->webview);
    // The list belongs to the caller and the settings object to the webview, so only the list is
    // released below.
    WebKitFeatureList* features = webkit_settings_get_all_features();
    bool found = false;
    for (gsize i = 0; i < webkit_feature_list_get_length(features) && !found; ++i) {
        WebKitFeature* feature = webkit_feature_list_get(features, i);
        // Comparing through string_view compares the characters, not the pointers. A WebKit
        // without this identifier leaves found false and the settings untouched.
        if (kFeature == webkit_feature_get_identifier(feature)) {
            webkit_settings_set_feature_enabled(settings, feature, throttled);
            found = true;
        }
    }
    // Released only after the loop, because each feature is borrowed from the list.
    webkit_feature_list_unref(features);
    return found;
}

GtkWindow* Window::gtk_window() const {
    return GTK_WINDOW(impl_->window);
}
WebKitWebView* Window::webview() const {
    return impl_->webview;
}

} // namespace velmor::platform
