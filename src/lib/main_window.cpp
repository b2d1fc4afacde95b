/*
 * Builds the main window's options from the run context and sets how the window behaves; the App
 * owns the window and these functions only borrow it.
 */
#include "lib/main_window.h"

#include <algorithm>

namespace velmor {

bool launched_hidden(const std::vector<std::string>& args) {
    // Whole arguments are compared, so "--hidden=1" does not count.
    return std::ranges::find(args, std::string_view("--hidden")) != args.end();
}

platform::WindowOptions main_window_options(const platform::RunContext& context, bool hidden) {
    platform::WindowOptions options;
    options.label = std::string(kMainWindowLabel);
    options.url = "index.html";
    options.title = context.package_info.name;
    options.inner_size = MAIN_WINDOW_SIZE;
    options.min_inner_size = MAIN_WINDOW_MIN_SIZE;
    options.visible = !hidden;
    return options;
}

platform::Window* main_window(platform::App& app) {
    return app.window(kMainWindowLabel);
}

void reveal_window(platform::Window* window) {
    if (window == nullptr) {
        return;
    }
    window->unminimize();
    window->show();
    window->present();
}

void hide_on_close(platform::Window& window) {
    // True makes the delete-event callback stop GTK from destroying the window, so the loaded page
    // survives a close. The handler holds a reference, so the window must outlive it.
    window.set_close_request_handler([&window] {
        window.hide();
        return true;
    });
}

void keep_running_while_hidden(platform::Window& window) {
    window.set_timers_throttled_while_hidden(false);
}

} // namespace velmor
