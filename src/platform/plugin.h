// A plug-in of the webview application shell: registered by name, initialised in registration
// order when the application is built, answering the "plugin:<name>|<command>" calls routed to it.
#pragma once

#include "ipc.h"

#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace velmor::platform {

class App;

class Plugin {
  public:
    virtual ~Plugin() = default;

    // The registered name: "single-instance", "deep-link", "http", "websocket", "notification",
    // "opener", "dialog", "updater", "autostart".
    virtual std::string_view name() const = 0;

    // Called once, on the main thread, in registration order, while the application is built.
    // An error stops the build ("error while building the app").
    virtual std::expected<void, std::string> initialize(App& app) {
        (void)app;
        return {};
    }

    // Handles an admitted call of "plugin:<name>|<command>" (`command` is the part after "|").
    // Returns false when the plug-in has no such command; the router then answers
    // "Command <name> not found". Runs on the main thread; the reply may be answered later.
    virtual bool handle(const std::string& command, IpcCall& call, Reply& reply) {
        (void)command;
        (void)call;
        (void)reply;
        return false;
    }

    // Scripts injected into every document of the asset origin at document start, after the IPC
    // bootstrap. Their SHA-256 hashes need not be in the page security policy (user scripts).
    virtual std::vector<std::string> page_scripts() const { return {}; }

    // A document went away (a new main-frame commit or the webview's end): drop what it opened.
    virtual void on_document_gone(DocumentId document) { (void)document; }
};

} // namespace velmor::platform
