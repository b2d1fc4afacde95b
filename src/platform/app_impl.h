// Internals of App and Window shared by their implementation files.
#pragma once

#include "app.h"
#include "builtin_modules.h"
#include "gobject_ptr.h"
#include "ipc_bytes.h"
#include "router.h"

#include <atomic>
#include <gtk/gtk.h>
#include <optional>
#include <webkit2/webkit2.h>

namespace velmor::platform {

struct App::Impl {
    App* self = nullptr;
    RunContext context;
    std::unique_ptr<StateRegistry> state;
    std::vector<std::unique_ptr<Plugin>> plugins;
    std::vector<std::unique_ptr<Plugin>> builtins;
    InvokeHandler invoke_handler;
    SetupStep setup;
    std::string invoke_key;
    std::vector<std::string> args;
    std::unique_ptr<EventBus> events;
    ResourceTable resources;
    std::vector<std::unique_ptr<Window>> windows;
    std::optional<Router> router;
    IpcBytes ipc_bytes;
    std::string bootstrap_script;
    GObjectPtr<WebKitWebContext> web_context;
    GMainLoop* loop = nullptr;
    GThreadPool* pool = nullptr;
    int exit_code = 0;
    std::atomic<DocumentId> next_document{1};

    Plugin* module(std::string_view name) const;
    // A document went: its listeners, resources and plug-in state go with it.
    void document_gone(DocumentId document);
};

struct Window::Impl {
    App::Impl* app = nullptr;
    std::string label;
    GtkWidget* window = nullptr; // owned by GTK (a toplevel lives until destroyed)
    WebKitWebView* webview = nullptr;
    GObjectPtr<WebKitUserContentManager> content;
    NavigationGuard guard;
    CloseRequestHandler close_handler;
    DocumentId document = 0;
};

// Registers the asset scheme on the web context (secure, CORS-enabled).
void register_asset_scheme(App::Impl& app, WebKitWebContext* context);

// Handles one script message of the "ipc" handler of a window's webview.
void handle_script_message(App::Impl& app, Window::Impl& window, JSCValue* message,
                           WebKitScriptMessageReply* reply);

// Serves a request of the asset scheme for the IPC byte path; false when its path is another.
bool serve_ipc_bytes(App::Impl& app, WebKitURISchemeRequest* request);

// Non-release builds only: the test hooks described in docs/testing-shell.md.
bool test_console_to_stdout();
std::optional<std::string> test_page_script();

} // namespace velmor::platform
