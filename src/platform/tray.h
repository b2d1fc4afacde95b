// A tray icon with a menu, shown through AppIndicator (libayatana-appindicator3, else
// libappindicator3), loaded at run time: where neither is installed there is no tray icon.
#pragma once

#include "platform/run_context.h"

#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace velmor::platform {

struct TrayMenuItem {
    std::string id;
    std::string text;
};

struct TrayOptions {
    std::string id;
    std::vector<TrayMenuItem> menu;
    std::optional<WindowIcon> icon;
    // Called on the main thread with the activated item's id.
    std::function<void(const std::string& item_id)> on_menu;
};

class TrayIcon {
  public:
    // The icon, or null when no AppIndicator library is installed. The icon image is written to a
    // private (0700) directory under the user's runtime directory.
    static std::expected<std::unique_ptr<TrayIcon>, std::string> create(TrayOptions options);
    ~TrayIcon();
    TrayIcon(const TrayIcon&) = delete;
    TrayIcon& operator=(const TrayIcon&) = delete;

    struct Impl;

  private:
    explicit TrayIcon(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

} // namespace velmor::platform
