// The shell's own modules behind "plugin:app|…", "plugin:event|…", "plugin:resources|…",
// "plugin:window|…" and "plugin:webview|…": what the permission lists grant of them.
#pragma once

#include "event_bus.h"
#include "plugin.h"
#include "resources.h"
#include "run_context.h"

#include <functional>
#include <map>
#include <vector>

namespace velmor::platform {

// Only pointers to Window pass through this header, so the forward declaration is enough. Code
// that uses a Window's members must include its definition.
class Window;

// The run context is held by reference, not copied, so it must outlive the module.
class AppModule final : public Plugin {
  public:
    explicit AppModule(const RunContext& context) : context_(context) {}
    std::string_view name() const override { return "app"; }
    bool handle(const std::string& command, IpcCall& call, Reply& reply) override;

  private:
    const RunContext& context_;
};

// Works on the caller's bus through a reference. The bus must outlive the module, and listeners
// added through it are shared with the bus's other users.
class EventModule final : public Plugin {
  public:
    explicit EventModule(EventBus& bus) : bus_(bus) {}
    std::string_view name() const override { return "event"; }
    bool handle(const std::string& command, IpcCall& call, Reply& reply) override;

  private:
    EventBus& bus_;
};

class ResourcesModule final : public Plugin {
  public:
    explicit ResourcesModule(ResourceTable& table) : table_(table) {}
    std::string_view name() const override { return "resources"; }
    bool handle(const std::string& command, IpcCall& call, Reply& reply) override;

  private:
    ResourceTable& table_;
};

// The granted window and webview queries, over the App's windows.
class WindowModule final : public Plugin {
  public:
    using Windows = std::function<std::vector<Window*>()>;
    // The module name is kept as a view, so its characters must outlive the object; a string
    // literal does. The windows come from a function rather than a list, so the set can be asked
    // for again when it has changed.
    WindowModule(std::string_view module, Windows windows, bool developer_tools)
        : module_(module), windows_(std::move(windows)), developer_tools_(developer_tools) {}
    std::string_view name() const override { return module_; }
    bool handle(const std::string& command, IpcCall& call, Reply& reply) override;

  private:
    std::string_view module_; // "window" or "webview"
    Windows windows_;
    bool developer_tools_;
};

} // namespace velmor::platform
