/*
 * Dispatches IPC commands by name: each branch reads its arguments, calls a CommandTargets method
 * and turns the outcome into a reply. AppTargets binds those methods to the running App, while
 * handle_own_command sees only the interface. Token, key, notification and badge commands are
 * answered before the handler returns; update commands give their reply away to the updater code.
 */
#include "lib/command_handler.h"

#include "lib/badge.h"
#include "lib/keychain_store.h"
#include "lib/main_window.h"
#include "platform/gobject_ptr.h"
#include "platform/notification.h"
#include "updates/updates.h"

#include <gio/gio.h>

namespace velmor {
namespace {

using platform::IpcCall;
using platform::Json;
using platform::Reply;

// An error becomes a rejection carrying its text. Success with no value resolves to null; the
// constexpr branch is needed because a void result has nothing to build a Json from.
template <class T> void answer(Reply& reply, const std::expected<T, std::string>& result) {
    if (!result)
        reply.reject(result.error());
    else if constexpr (std::is_void_v<T>)
        reply.resolve(nullptr);
    else
        reply.resolve(Json(*result));
}

// Keeps three outcomes apart: an error rejects, a stored token resolves to its text, and an absent
// token resolves to null, so having no token is not reported as a failure.
void answer_token(Reply& reply, const std::expected<std::optional<std::string>, std::string>& result) {
    if (!result)
        reply.reject(result.error());
    else if (*result)
        reply.resolve(**result);
    else
        reply.resolve(nullptr);
}

// Created anew for each command and destroyed when the handler returns, so nothing that must last
// between commands may be kept here.
class AppTargets final : public CommandTargets {
  public:
    explicit AppTargets(platform::App& app) : app_(app), keychain_(app.context().identifier) {}

    // The cache is App state, so what it has loaded survives from one command to the next.
    KeychainCache& keychain_cache() override { return app_.state<KeychainCache>(); }

    SecretStore& keychain() override { return keychain_; }

    std::expected<void, std::string> show_notification(const NotificationText& text) override {
        auto* notifier = app_.plugin_as<platform::NotificationPlugin>("notification");
        if (!notifier)
            return std::unexpected(std::string("the notification plug-in is not registered"));
        return notifier->show(text.title, text.body);
    }

    void set_badge(std::uint32_t count) override {
        if (!main_window(app_))
            return;
        // A failed connection gives a null pointer, which set_launcher_badge ignores; the badge is
        // then left as it was.
        const platform::GObjectPtr<GDBusConnection> bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr));
        set_launcher_badge(bus.get(), count);
    }

    // The reply is taken by value in the update methods, so the updater code owns it and does the
    // answering.
    void update_check(Reply reply) override {
        updates::update_check(updates::app_update_host(app_), std::move(reply));
    }
    void update_status(Reply reply) override {
        updates::update_status(*updates::app_update_host(app_), std::move(reply));
    }
    void update_install(Reply reply) override {
        updates::update_install(*updates::app_update_host(app_), std::move(reply));
    }

  private:
    platform::App& app_;
    SecretServiceStore keychain_;
};

} // namespace

// After a true result the caller must not use the reply: it has been answered here or moved from.
// After false it is untouched and still free for another handler.
bool handle_own_command(CommandTargets& targets, IpcCall& call, Reply& reply) {
    const std::string& name = call.command;
    if (name == "notify") {
        auto title = platform::required_arg<std::string>(call, "title");
        if (!title) {
            reply.reject(title.error());
            return true;
        }
        // Two layers: an error means the argument was unusable and rejects the command, while an
        // empty optional is a valid call without a body.
        auto body = platform::optional_arg<std::string>(call, "body");
        if (!body) {
            reply.reject(body.error());
            return true;
        }
        answer(reply, targets.show_notification(notification_text(*title, *body)));
    } else if (name == "token_get") {
        answer_token(reply, targets.keychain_cache().token_get(targets.keychain()));
    } else if (name == "token_set") {
        auto token = platform::required_arg<std::string>(call, "token");
        if (!token) {
            reply.reject(token.error());
            return true;
        }
        answer(reply, targets.keychain_cache().token_set(targets.keychain(), *token));
    } else if (name == "vault_key") {
        answer(reply, targets.keychain_cache().vault_key(targets.keychain()));
    } else if (name == "set_badge") {
        auto count = platform::required_arg<std::uint32_t>(call, "count");
        if (!count) {
            reply.reject(count.error());
            return true;
        }
        targets.set_badge(*count);
        // Resolves even when no badge was shown, because set_badge reports no outcome.
        reply.resolve(nullptr);
    } else if (name == "token_clear") {
        answer(reply, targets.keychain_cache().token_clear(targets.keychain()));
    } else if (name == "update_check") {
        targets.update_check(std::move(reply));
    } else if (name == "update_status") {
        targets.update_status(std::move(reply));
    } else if (name == "update_install") {
        targets.update_install(std::move(reply));
    } else {
        return false;
    }
    return true;
}

bool invoke_handler(platform::App& app, IpcCall& call, Reply& reply) {
    AppTargets targets(app);
    return handle_own_command(targets, call, reply);
}

} // namespace velmor
