/*
 * Carries links from command lines to the page and makes the program the desktop's handler for its
 * schemes. launch_link picks the link out of the arguments, both for the first launch and for
 * later ones; the result is stored as the current link, and later ones are also emitted as events.
 * Registration is separate and writes two files, the desktop entry and then the defaults that name
 * it. initialize must run before the other methods, because it fills the schemes and names they
 * read.
 */
#include "platform/deep_link.h"

#include "platform/app.h"
#include "platform/app_icons.h"
#include "platform/deep_link_url.h"
#include "platform/desktop_entry.h"
#include "platform/gobject_ptr.h"

#include <algorithm>
#include <filesystem>
#include <glib.h>

namespace velmor::platform {
namespace {

std::string in_dir(const char* dir, std::string_view name) {
    return (std::filesystem::path(dir) / name).string();
}

} // namespace

std::optional<std::string> launch_link(const std::vector<std::string>& args,
                                       const std::vector<std::string>& schemes) {
    if (args.size() != 2) {
        return std::nullopt;
    }
    const std::string scheme = url_scheme(args[1]);
    if (scheme.empty() || std::ranges::find(schemes, scheme) == schemes.end()) {
        return std::nullopt;
    }
    return args[1];
}

std::expected<void, std::string> set_default_scheme_handlers(const std::string& mimeapps_path,
                                                             const std::vector<std::string>& schemes,
                                                             std::string_view entry_name) {
    GKeyFilePtr file(g_key_file_new());
    GError* read_error = nullptr;
    if (!g_key_file_load_from_file(file.get(), mimeapps_path.c_str(), G_KEY_FILE_KEEP_COMMENTS,
                                   &read_error)) {
        // Only a missing file starts empty: saving over a file that did not load would lose the
        // user's other defaults.
        GErrorPtr error(read_error);
        if (!g_error_matches(error.get(), G_FILE_ERROR, G_FILE_ERROR_NOENT)) {
            return std::unexpected("cannot read " + mimeapps_path + ": " + error->message);
        }
    }
    // The value is a list whose entries end in ";". For the scheme "demo" and the entry
    // "a.desktop" the file gets "x-scheme-handler/demo=a.desktop;", replacing whatever list that
    // key had.
    const std::string value = std::string(entry_name) + ";";
    for (const std::string& scheme : schemes) {
        const std::string type = "x-scheme-handler/" + scheme;
        g_key_file_set_string(file.get(), "Default Applications", type.c_str(), value.c_str());
    }
    return save_key_file(file.get(), mimeapps_path);
}

std::expected<void, std::string> DeepLinkPlugin::initialize(App& app) {
    schemes_ = app.context().deep_link_schemes;
    product_name_ = app.context().product_name;
    icon_name_ = app.context().identifier;
    app_icons_ = app.context().app_icons;
    // The lock covers current_ alone. The fields set above are read elsewhere without it, so they
    // must not change once other threads can call the plug-in.
    std::lock_guard lock(mutex_);
    if (auto link = launch_link(app.args(), schemes_)) {
        current_ = std::vector<std::string>{*link};
    }
    return {};
}

bool DeepLinkPlugin::handle(const std::string& command, IpcCall& call, Reply& reply) {
    (void)call;
    if (command != "get_current") {
        return false;
    }
    std::lock_guard lock(mutex_);
    // Reading does not clear the link, so repeated calls give the same answer until a later launch
    // replaces it.
    reply.resolve(current_ ? Json(*current_) : Json(nullptr));
    return true;
}

void DeepLinkPlugin::take_launch_arguments(App& app, const std::vector<std::string>& args) {
    const std::optional<std::string> link = launch_link(args, schemes_);
    if (!link) {
        return;
    }
    {
        // The link is stored before the event goes out, so a page that reacts by calling
        // get_current already sees it. The inner scope releases the mutex before emit; it is not
        // recursive, and a delivery that led back into handle on this thread would otherwise
        // deadlock.
        std::lock_guard lock(mutex_);
        current_ = std::vector<std::string>{*link};
    }
    // The payload is an array holding one link, the same shape get_current answers with.
    app.events().emit(std::string(kNewUrlEvent), Json::array({*link}));
}

std::expected<void, std::string> DeepLinkPlugin::register_schemes() const {
    auto program = current_program_path();
    if (!program) {
        return std::unexpected(program.error());
    }
    std::string mime_types;
    for (const std::string& scheme : schemes_) {
        mime_types += "x-scheme-handler/" + scheme + ";";
    }
    const std::string entry = in_dir(g_get_user_data_dir(), "applications/" + std::string(kDesktopEntryName));
    // "%u" goes in as a field code, so the launcher puts the clicked URL there as a single
    // argument, which is the form launch_link accepts.
    auto written = write_desktop_entry(entry, {{"Type", "Application"},
                                               {"Name", product_name_},
                                               {"Icon", icon_name_},
                                               {"Exec", exec_line(*program, {}, "%u")},
                                               {"Terminal", "false"},
                                               {"MimeType", mime_types}});
    // Stopping here keeps mimeapps.list from naming an entry that could not be written.
    if (!written) {
        return written;
    }
    (void)install_app_icons(app_icons_, icon_name_); // launchers fall back to a generic icon
    return set_default_scheme_handlers(in_dir(g_get_user_config_dir(), "mimeapps.list"), schemes_,
                                       kDesktopEntryName);
}

} // namespace velmor::platform
