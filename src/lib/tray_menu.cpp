/*
 * Creates the tray icon and answers its menu, whose item ids "open" and "quit" must match those
 * compared in the handler; other ids do nothing.
 */
#include "lib/tray_menu.h"

#include "lib/main_window.h"

namespace velmor {

void on_tray_menu(platform::App& app, std::string_view item_id) {
    if (item_id == "open") {
        reveal_window(main_window(app));
    } else if (item_id == "quit") {
        app.exit(0);
    }
}

std::expected<void, std::string> create_main_tray(platform::App& app) {
    platform::TrayOptions options;
    options.id = "main";
    options.menu = {{"open", "Open"}, {"quit", "Quit"}};
    options.icon = app.context().default_window_icon;
    options.on_menu = [&app](const std::string& item_id) { on_tray_menu(app, item_id); };
    auto icon = platform::TrayIcon::create(std::move(options));
    if (!icon) {
        return std::unexpected(icon.error());
    }
    // Managed state takes the icon over, since the local pointer would destroy it on return.
    app.state().manage<MainTray>(std::move(*icon));
    return {};
}

} // namespace velmor
