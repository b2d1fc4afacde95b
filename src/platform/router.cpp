#include "platform/router.h"

#include "platform/asset_origin.h"
#include "platform/ipc_arguments.h"
#include "platform/url_pattern.h"

#include <algorithm>
#include <array>

namespace velmor::platform {

namespace {

constexpr std::array<std::string_view, 9> kOwnCommands = {
    "notify",       "set_badge",      "token_clear",   "token_get", "token_set",
    "update_check", "update_install", "update_status", "vault_key",
};

std::string not_found(const std::string& name) {
    return "Command " + name + " not found";
}

bool granted_to(const CommandGrant& grant, const std::string& window) {
    return std::any_of(grant.windows.begin(), grant.windows.end(),
                       [&](const std::string& pattern) { return glob_matches(pattern, window); });
}

} // namespace

bool is_own_command(std::string_view name) {
    return std::find(kOwnCommands.begin(), kOwnCommands.end(), name) != kOwnCommands.end();
}

bool constant_time_equal(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    volatile unsigned char difference = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        difference = difference | static_cast<unsigned char>(a[i] ^ b[i]);
    }
    return difference == 0;
}

Router::Router(const RunContext& context, std::string invoke_key, ModuleLookup modules, OwnHandler own)
    : context_(context), invoke_key_(std::move(invoke_key)), modules_(std::move(modules)),
      own_(std::move(own)) {}

bool Router::admits_sender(const IpcRequest& request) const {
    // The key and the name are taken whole, so a NUL in either refuses the request rather than
    // cutting it short.
    return constant_time_equal(request.key, invoke_key_) && request.command.find('\0') == std::string::npos &&
           is_asset_origin_url(request.sender_url);
}

void Router::handle(IpcRequest request, Reply reply) const {
    // 1. The invoke key and the sender: a document on the asset origin.
    if (!admits_sender(request)) {
        reply.reject(std::string(kRefused));
        return;
    }
    const std::string& name = request.command;
    bool is_plugin = name.starts_with("plugin:");

    // 2. A bare name that is not an own command.
    if (!is_plugin && !is_own_command(name)) {
        reply.reject(not_found(name));
        return;
    }

    // 3. The permission lists.
    auto grant = context_.allowed_commands.find(name);
    if (grant == context_.allowed_commands.end() || !granted_to(grant->second, request.window)) {
        reply.reject("Command " + name + " not allowed by ACL");
        return;
    }
    const UrlScope* scope = nullptr;
    if (grant->second.scope) {
        auto found = context_.command_scopes.find(*grant->second.scope);
        if (found != context_.command_scopes.end()) {
            scope = &found->second;
        }
    }

    // 4. The arguments, before any command sees them: a shallow JSON object and a body of bytes.
    auto args = parse_arguments(name, request.args_json);
    if (!args) {
        reply.reject(args.error());
        return;
    }
    if (request.body_malformed) {
        reply.reject(invalid_args(name, "b", "the body is not bytes"));
        return;
    }

    IpcCall call{name, std::move(*args), std::move(request.body), request.window, request.document, scope};
    if (!is_plugin) {
        if (!own_ || !own_(call, reply)) {
            reply.reject(not_found(name));
        }
        return;
    }

    // "plugin:<module>|<command>"; the module checks its own arguments and scope (4, 5).
    std::string_view rest = std::string_view(name).substr(7);
    auto bar = rest.find('|');
    Plugin* module = bar == std::string_view::npos ? nullptr : modules_(rest.substr(0, bar));
    if (module == nullptr || !module->handle(std::string(rest.substr(bar + 1)), call, reply)) {
        reply.reject(not_found(name));
    }
}

} // namespace velmor::platform
