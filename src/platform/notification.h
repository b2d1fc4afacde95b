// The notification plug-in: desktop notifications through the freedesktop notification service
// on the session bus.
#pragma once

#include "plugin.h"

#include <expected>
#include <gio/gio.h>
#include <optional>
#include <string>

namespace velmor::platform {

class NotificationPlugin final : public Plugin {
  public:
    // `app_name` is the name the notification service shows as the sender.
    explicit NotificationPlugin(std::string app_name) : app_name_(std::move(app_name)) {}

    std::string_view name() const override { return "notification"; }

    // Shows one notification on the given bus (the session bus when null). The body is sent as
    // plain text: when the service renders markup, it is escaped.
    std::expected<void, std::string> show(const std::string& title, const std::optional<std::string>& body,
                                          GDBusConnection* bus = nullptr) const;

  private:
    std::string app_name_;
};

} // namespace velmor::platform
