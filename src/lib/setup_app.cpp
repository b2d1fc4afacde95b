/*
 * Runs as the builder's setup step inside the main loop: creates the main window, then the tray
 * icon, then the deep-link listener, and last starts the update loop. An error from the window or
 * the tray is returned to App::run, which panics with it.
 */
#include "lib/setup_app.h"

#include "lib/deep_links.h"
#include "lib/main_window.h"
#include "lib/navigation_guard.h"
#include "lib/tray_menu.h"
#include "platform/deep_link.h"
#include "updates/updates.h"

namespace velmor {

std::expected<void, std::string> setup_app(platform::App& app) {
    const bool hidden = launched_hidden(app.args());
    auto window = app.create_window(main_window_options(app.context(), hidden));
    if (!window) {
        return std::unexpected(window.error());
    }
    (*window)->set_navigation_guard([&app](const std::string& url) { return navigation_guard(app, url); });
    hide_on_close(**window);
    keep_running_while_hidden(**window);

    if (auto created = create_main_tray(app); !created) {
        return created;
    }

    // The listener is in place before the schemes are registered. A failed registration is
    // ignored, so the program still starts without its links.
    if (auto* deep_link = app.plugin_as<platform::DeepLinkPlugin>("deep-link")) {
        app.events().listen_shell(std::string(platform::kNewUrlEvent), [&app](const platform::Json& payload) {
            on_deep_link_event(app, payload);
        });
        (void)deep_link->register_schemes();
    }

    updates::spawn_update_loop(app);
    return {};
}

} // namespace velmor
