// The tray icon "main" and its menu: "Open" brings the main window forward, "Quit" ends the program.
#pragma once

#include "platform/app.h"
#include "platform/tray.h"

#include <expected>
#include <memory>
#include <string>
#include <string_view>

namespace velmor {

// Keeps the tray icon for the life of the process (managed state).
struct MainTray {
    std::unique_ptr<platform::TrayIcon> icon; // null where the desktop has no AppIndicator library
};

void on_tray_menu(platform::App& app, std::string_view item_id);

// Creates the tray icon with its menu and places it in the managed state.
std::expected<void, std::string> create_main_tray(platform::App& app);

} // namespace velmor
