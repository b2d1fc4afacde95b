// The IPC router: admits a page request (invoke key, sender, permission lists) and hands it to the
// own-command handler or to the plug-in or built-in module that serves it (docs/ipc.md).
#pragma once

#include "ipc.h"
#include "plugin.h"
#include "run_context.h"

#include <functional>
#include <string>
#include <string_view>

namespace velmor::platform {

// One request as it came over the bridge.
struct IpcRequest {
    std::string key;             // "k"
    std::string command;         // "c"
    std::string args_json;       // "a": the JSON text of the arguments object
    Bytes body;                  // "b": the binary body, as it came through the byte path
    bool body_malformed = false; // "b" was there but named no bytes
    std::string window;          // label of the window whose webview sent it
    DocumentId document = 0;
    std::string sender_url; // URL of the webview's document (the sending frame is not known here)
};

inline constexpr std::string_view kRefused = "IPC request refused";

// The nine own commands, by their bare names.
bool is_own_command(std::string_view name);

// Compares in time that depends only on the lengths.
bool constant_time_equal(std::string_view a, std::string_view b);

class Router {
  public:
    // A plug-in or built-in module by its name ("http", "event"), or null.
    using ModuleLookup = std::function<Plugin*(std::string_view module)>;
    // The own-command handler: false when it does not take the command.
    using OwnHandler = std::function<bool(IpcCall&, Reply&)>;

    Router(const RunContext& context, std::string invoke_key, ModuleLookup modules, OwnHandler own);

    // Answers the reply, now or later (by the command that takes it).
    void handle(IpcRequest request, Reply reply) const;

    // Check 1 alone (key and sender): whether a request may hand its body over at all.
    bool admits_sender(const IpcRequest& request) const;

  private:
    const RunContext& context_;
    std::string invoke_key_;
    ModuleLookup modules_;
    OwnHandler own_;
};

} // namespace velmor::platform
