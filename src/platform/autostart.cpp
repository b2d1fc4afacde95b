/*
 * Turns start at login on and off by writing or removing one desktop entry in the user's autostart
 * directory. That file is the whole state: is_enabled reads it on each call, so changes made by
 * the desktop's own settings show up. The page's commands go through handle to the same public
 * methods that native code can call.
 */
#include "platform/autostart.h"

#include "platform/app.h"
#include "platform/app_icons.h"
#include "platform/desktop_entry.h"
#include "platform/gobject_ptr.h"

#include <filesystem>
#include <glib.h>
#include <system_error>

namespace velmor::platform {
namespace {

// Whether the desktop starts the entry at login: it reads as a desktop entry and is not switched
// off, as session settings do by writing "Hidden=true" or "X-GNOME-Autostart-enabled=false".
bool starts_at_login(const std::string& path) {
    GKeyFilePtr file(g_key_file_new());
    if (!g_key_file_load_from_file(file.get(), path.c_str(), G_KEY_FILE_NONE, nullptr)) {
        return false;
    }
    // Reads one switch; a key that is missing or not a boolean counts as the given default. GLib
    // returns false in both cases, so the error has to be checked to tell them from a real false.
    const auto flag = [&](const char* key, bool absent) {
        GError* error = nullptr;
        const bool value = g_key_file_get_boolean(file.get(), G_KEY_FILE_DESKTOP_GROUP, key, &error);
        if (error != nullptr) {
            g_error_free(error);
            return absent;
        }
        return value;
    };
    // The defaults differ because a plain entry has neither key and must count as enabled.
    return !flag(G_KEY_FILE_DESKTOP_KEY_HIDDEN, false) && flag("X-GNOME-Autostart-enabled", true);
}

} // namespace

AutostartPlugin::AutostartPlugin(std::vector<std::string> launch_args)
    : launch_args_(std::move(launch_args)) {}

// Must run before the other methods: until then the product name is empty and entry_path would
// point at "autostart/.desktop".
std::expected<void, std::string> AutostartPlugin::initialize(App& app) {
    product_name_ = app.context().product_name;
    icon_name_ = app.context().identifier;
    app_icons_ = app.context().app_icons;
    return {};
}

bool AutostartPlugin::handle(const std::string& command, IpcCall& call, Reply& reply) {
    (void)call;
    if (command == "is_enabled") {
        reply.resolve(is_enabled());
        return true;
    }
    // Starts out as success, but both branches that go on to the reply overwrite it.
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
    // Looked up before the removal below, so a failure here leaves the earlier entry in place.
    auto program = current_program_path();
    if (!program) {
        return std::unexpected(program.error());
    }
    // A fresh entry: keys that switched an earlier one off must not survive.
    if (auto removed = disable(); !removed) {
        return removed;
    }
    (void)install_app_icons(app_icons_, icon_name_); // launchers fall back to a generic icon
    return write_desktop_entry(entry_path(), {{"Type", "Application"},
                                              {"Name", product_name_},
                                              {"Icon", icon_name_},
                                              {"Exec", exec_line(*program, launch_args_)},
                                              {"Terminal", "false"},
                                              {"StartupNotify", "false"}});
}

std::expected<void, std::string> AutostartPlugin::disable() const {
    std::error_code error;
    // A file that does not exist is no error here, so disabling twice succeeds and enable can call
    // this on first use.
    std::filesystem::remove(entry_path(), error);
    if (error) {
        return std::unexpected(error.message());
    }
    return {};
}

bool AutostartPlugin::is_enabled() const {
    return starts_at_login(entry_path());
}

} // namespace velmor::platform
