#include "platform/autostart.h"

#include "platform/app.h"
#include "platform/desktop_entry.h"

#include <filesystem>
#include <glib.h>
#include <system_error>

namespace velmor::platform {

AutostartPlugin::AutostartPlugin(std::vector<std::string> launch_args)
    : launch_args_(std::move(launch_args)) {}

std::expected<void, std::string> AutostartPlugin::initialize(App& app) {
    product_name_ = app.context().product_name;
    return {};
}

bool AutostartPlugin::handle(const std::string& command, IpcCall& call, Reply& reply) {
    (void)call;
    if (command == "is_enabled") {
        reply.resolve(is_enabled());
        return true;
    }
    std::expected<void, std::string> done;
    if (command == "enable") {
        done = enable();
    } else if (command == "disable") {
        done = disable();
    } else {
        return false;
    }
    if (done) {
        reply.resolve(nullptr);
    } else {
        reply.reject(done.error());
    }
    return true;
}

std::string AutostartPlugin::entry_path() const {
    return (std::filesystem::path(g_get_user_config_dir()) / "autostart" / (product_name_ + ".desktop"))
        .string();
}

std::expected<void, std::string> AutostartPlugin::enable() const {
    auto program = current_program_path();
    if (!program) {
        return std::unexpected(program.error());
    }
    return write_desktop_entry(entry_path(), {{"Type", "Application"},
                                              {"Name", product_name_},
                                              {"Exec", exec_line(*program, launch_args_)},
                                              {"Terminal", "false"},
                                              {"StartupNotify", "false"}});
}

std::expected<void, std::string> AutostartPlugin::disable() const {
    std::error_code error;
    std::filesystem::remove(entry_path(), error);
    if (error) {
        return std::unexpected(error.message());
    }
    return {};
}

bool AutostartPlugin::is_enabled() const {
    std::error_code error;
    return std::filesystem::is_regular_file(entry_path(), error);
}

} // namespace velmor::platform
