// The single-instance plug-in ("single-instance"): one running instance per user session, through
// a GApplication of the run context's identifier on the session bus. A later launch forwards its
// arguments and working directory to the running instance and ends with exit code 0.
#pragma once

#include "platform/gobject_ptr.h"
#include "platform/plugin.h"

#include <functional>
#include <gio/gio.h>
#include <string>
#include <vector>

namespace velmor::platform {

class SingleInstancePlugin final : public Plugin {
  public:
    // Runs on the main thread of the running instance: the later launch's arguments (its program
    // path first) and its working directory.
    using SecondInstance =
        std::function<void(App& app, const std::vector<std::string>& args, const std::string& cwd)>;

    explicit SingleInstancePlugin(SecondInstance on_second_instance);
    ~SingleInstancePlugin() override;

    std::string_view name() const override { return "single-instance"; }
    // In a later launch this hands over and ends the process; it returns only in the first one,
    // or with "failed to forward arguments to the running instance: <error>".
    std::expected<void, std::string> initialize(App& app) override;

  private:
    static int on_command_line(GApplication* application, void* command_line, SingleInstancePlugin* self);

    SecondInstance on_second_instance_;
    App* app_ = nullptr;
    GObjectPtr<GApplication> application_;
};

} // namespace velmor::platform
