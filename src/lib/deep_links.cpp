/*
 * Turns links into a move of the main window's webview to a user's chat. Both entry points, a
 * later launch and the plug-in's event, pick one URL and pass it to handle_deep_link, which
 * extracts the user and computes the target address. The helpers in between work on strings and
 * JSON alone and need no window.
 */
#include "lib/deep_links.h"

#include "lib/main_window.h"
#include "platform/deep_link.h"
#include "platform/gobject_ptr.h"

#include <algorithm>
#include <glib.h>

namespace velmor {
namespace {

// Spelled out as ASCII ranges so that the result does not depend on the locale, and bytes above
// 127 fail.
bool is_user_name_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

} // namespace

// With no host and the path "/@ann/", trimming slashes leaves "@ann" and the result is "ann".
// Inner slashes stay, so "ann/x" later fails the character check.
std::string deep_link_name(const platform::RawUrl& link) {
    std::string name = link.host.value_or("") + link.path;
    const std::size_t first = name.find_first_not_of('/');
    if (first == std::string::npos) {
        return {};
    }
    name = name.substr(first, name.find_last_not_of('/') - first + 1);
    // For a name made only of "@" the search returns npos; min turns that into the size, giving an
    // empty string where substr would otherwise throw.
    return name.substr(std::min(name.find_first_not_of('@'), name.size()));
}

std::optional<std::string> deep_link_user(const platform::RawUrl& link) {
    std::string name = deep_link_name(link);
    if (name.size() < DEEP_LINK_NAME_MIN_LEN || name.size() > DEEP_LINK_NAME_MAX_LEN) {
        return std::nullopt;
    }
    if (!std::ranges::all_of(name, is_user_name_char)) {
        return std::nullopt;
    }
    return name;
}

// The reference starts with "/", so the scheme and authority of current_url are kept and its path,
// query and fragment replaced. The user is inserted unescaped; callers pass a name already checked
// by deep_link_user.
std::optional<std::string> chats_page_for(const std::string& current_url, const std::string& user) {
    const std::string reference = "/chats/#with=" + user;
    const platform::GCharPtr resolved(
        g_uri_resolve_relative(current_url.c_str(), reference.c_str(), G_URI_FLAGS_ENCODED, nullptr));
    if (!resolved) {
        return std::nullopt;
    }
    return std::string(resolved.get());
}

std::optional<std::string> deep_link_target(const std::string& current_url, const std::string& user) {
    auto target = chats_page_for(current_url, user);
    // An empty target never equals the string, so a failed resolution falls through and is
    // returned as nullopt.
    if (target == current_url) {
        return std::nullopt;
    }
    return target;
}

std::optional<std::string> first_deep_link_argument(const std::vector<std::string>& args) {
    for (const std::string& arg : args) {
        if (platform::url_scheme(arg) == kDeepLinkScheme) {
            return arg;
        }
    }
    return std::nullopt;
}

std::optional<std::string> first_event_link(const platform::Json& payload) {
    if (!payload.is_array() || payload.empty()) {
        return std::nullopt;
    }
    // One bad element rejects the whole payload, even when the first URL is good.
    for (const platform::Json& element : payload) {
        if (!element.is_string() || !platform::parse_absolute_url(element.get<std::string>())) {
            return std::nullopt;
        }
    }
    return payload.front().get<std::string>();
}

void handle_deep_link(platform::App& app, const platform::RawUrl& link) {
    platform::Window* window = main_window(app);
    // Comes before the name check, so a link with an invalid name still brings the window forward.
    reveal_window(window);
    const std::optional<std::string> user = deep_link_user(link);
    if (window == nullptr || !user) {
        return;
    }
    // A link from a later launch arrives twice (the plug-in's event and the walk over the
    // arguments): the second finds the address already there and leaves the document alone.
    if (auto target = deep_link_target(window->current_url(), *user)) {
        window->load_url(*target);
    }
}

void on_second_instance(platform::App& app, const std::vector<std::string>& args, const std::string& cwd) {
    (void)cwd;
    if (auto* deep_link = app.plugin_as<platform::DeepLinkPlugin>("deep-link")) {
        deep_link->take_launch_arguments(app, args);
    }
    if (auto link = first_deep_link_argument(args)) {
        handle_deep_link(app, *platform::parse_absolute_url(*link));
        return;
    }
    // A later launch without a link just brings the running window forward.
    reveal_window(main_window(app));
}

void on_deep_link_event(platform::App& app, const platform::Json& payload) {
    if (auto link = first_event_link(payload)) {
        // The dereference relies on first_event_link having parsed this same text successfully.
        handle_deep_link(app, *platform::parse_absolute_url(*link));
    }
}

} // namespace velmor
