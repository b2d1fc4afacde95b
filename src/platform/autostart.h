// The autostart plug-in ("autostart"): the start-at-login entry $XDG_CONFIG_HOME/autostart/<product>.desktop,
// launching the running program with the configured arguments.
#pragma once

#include "platform/plugin.h"
#include "platform/run_context.h"

#include <expected>
#include <string>
#include <vector>

namespace velmor::platform {

class AutostartPlugin final : public Plugin {
  public:
    explicit AutostartPlugin(std::vector<std::string> launch_args);

    std::string_view name() const override { return "autostart"; }
    std::expected<void, std::string> initialize(App& app) override;
    // "enable", "disable", "is_enabled".
    bool handle(const std::string& command, IpcCall& call, Reply& reply) override;

    std::expected<void, std::string> enable() const;
    std::expected<void, std::string> disable() const;
    bool is_enabled() const;

  private:
    std::string entry_path() const;

    std::vector<std::string> launch_args_;
    std::string product_name_;
    std::string icon_name_;         // the identifier, the desktop entry's Icon
    std::vector<AppIcon> app_icons_; // installed with the entry
};

} // namespace velmor::platform
