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
    // The sender's name the notification service shows: the product name.
    std::string_view name() const override { return "notification"; }
    std::expected<void, std::string> initialize(App& app) override;

    // Shows one notification on the given bus (the session bus when null). The body is sent as
    // plain text: when the service renders markup, it is escaped.
    std::expected<void, std::string> show(const std::string& title, const std::optional<std::string>& body,
                                          GDBusConnection* bus = nullptr) const;

  private:
    std::string app_name_ = "Velmor";
};

} // namespace velmor::platform
