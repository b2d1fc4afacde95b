// The handler of the shell's own IPC commands.
#pragma once

#include "lib/keychain_cache.h"
#include "lib/notify_text.h"
#include "platform/app.h"
#include "platform/ipc.h"

#include <cstdint>
#include <expected>
#include <string>

namespace velmor {

// What the own commands act on; the App provides the real one, tests a fake.
class CommandTargets {
  public:
    virtual ~CommandTargets() = default;
    virtual KeychainCache& keychain_cache() = 0;
    virtual SecretStore& keychain() = 0;
    virtual std::expected<void, std::string> show_notification(const NotificationText& text) = 0;
    // Sets the launcher count of the main window; does nothing without one. Never fails.
    virtual void set_badge(std::uint32_t count) = 0;
    virtual void update_check(platform::Reply reply) = 0;
    virtual void update_status(platform::Reply reply) = 0;
    virtual void update_install(platform::Reply reply) = 0;
};

// Takes one of the nine own commands and answers its reply; false for any other name.
bool handle_own_command(CommandTargets& targets, platform::IpcCall& call, platform::Reply& reply);

// The App's invoke handler: handle_own_command over the App's state and plug-ins.
bool invoke_handler(platform::App& app, platform::IpcCall& call, platform::Reply& reply);

} // namespace velmor
