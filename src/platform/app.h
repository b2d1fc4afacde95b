// The application handle: run context, managed state, event bus, windows, plug-ins, resources,
// main-thread dispatch and background tasks. Built by AppBuilder; lives for the whole process.
#pragma once

#include "event_bus.h"
#include "ipc.h"
#include "plugin.h"
#include "resources.h"
#include "run_context.h"
#include "state.h"
#include "window.h"

#include <expected>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace velmor::platform {

// The own-command handler: returns false when it does not take the command.
using InvokeHandler = std::function<bool(App&, IpcCall&, Reply&)>;
// Called once on the main thread when the event loop is ready.
using SetupStep = std::function<std::expected<void, std::string>(App&)>;

class App {
  public:
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    const RunContext& context() const;
    StateRegistry& state();
    template <class T> T& state() { return state().get<T>(); }
    EventBus& events();
    ResourceTable& resources();

    // The command line, the program's path first.
    const std::vector<std::string>& args() const;

    std::expected<Window*, std::string> create_window(const WindowOptions& options);
    // The window with that label, or null.
    Window* window(std::string_view label) const;
    std::vector<Window*> windows() const;

    // The registered plug-in of that name, or null.
    Plugin* plugin(std::string_view name) const;
    template <class P> P* plugin_as(std::string_view name) const { return dynamic_cast<P*>(plugin(name)); }

    // Thread-safe: runs the function on the main thread (later, in order).
    void run_on_main(std::function<void()> function);
    // Thread-safe: runs the function on a worker thread of the async runtime.
    void spawn(std::function<void()> task);

    // Thread-safe: calls the page callback `callback` of the document with `payload`, in order.
    // Dropped when the document has gone.
    void deliver(DocumentId document, CallbackId callback, OrderedJson payload);

    // Runs the event loop; calls the setup step first. Returns the exit code.
    int run();
    // Ends the event loop with the exit code (main thread).
    void exit(int code);
    // Replaces this process (same process id) with the program started again with the same
    // arguments, "--hidden" left out: an AppImage from $APPIMAGE, else the program's own file.
    [[noreturn]] void restart();

    struct Impl;

  private:
    friend class AppBuilder;
    explicit App(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

class AppBuilder {
  public:
    AppBuilder();
    ~AppBuilder();

    // A plug-in under a name already registered replaces the earlier one.
    AppBuilder& plugin(std::unique_ptr<Plugin> plugin);
    template <class T, class... Args> AppBuilder& manage(Args&&... args) {
        state_->manage<T>(std::forward<Args>(args)...);
        return *this;
    }
    AppBuilder& invoke_handler(InvokeHandler handler);
    AppBuilder& setup(SetupStep step);
    // The per-launch invoke key (20 Z85 characters) the router admits.
    AppBuilder& invoke_key(std::string key);
    // The command line, the program's path first.
    AppBuilder& args(std::vector<std::string> args);

    // Creates the runtime on the main thread and initialises the plug-ins in registration order.
    std::expected<std::unique_ptr<App>, std::string> build(RunContext context);

  private:
    std::unique_ptr<StateRegistry> state_;
    std::vector<std::unique_ptr<Plugin>> plugins_;
    InvokeHandler invoke_handler_;
    SetupStep setup_;
    std::string invoke_key_;
    std::vector<std::string> args_;
};

// The per-launch invoke key: 16 bytes of the OS random source as 20 Z85 characters.
std::expected<std::string, std::string> new_invoke_key();
std::string z85_encode(std::span<const std::uint8_t> bytes); // size a multiple of 4

} // namespace velmor::platform
