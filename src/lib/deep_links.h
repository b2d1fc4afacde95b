// Links of the "tarnwick" scheme that name a user: from a later launch's arguments and from the
// deep-link plug-in's "deep-link://new-url" event. Each brings the main window forward and, when
// the name is a valid user name, opens the chats page with "#with=<name>".
#pragma once

#include "platform/app.h"
#include "platform/deep_link_url.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace velmor {

inline constexpr std::string_view kDeepLinkScheme = "tarnwick";
inline constexpr std::size_t DEEP_LINK_NAME_MIN_LEN = 3;
inline constexpr std::size_t DEEP_LINK_NAME_MAX_LEN = 32;

// The host and path of the link with every leading and trailing "/" trimmed, then every leading "@".
std::string deep_link_name(const platform::RawUrl& link);

// The user the link opens: its name when that is 3 to 32 bytes of ASCII letters, digits or "_".
// Percent escapes are not decoded, so a "%" fails. nullopt: only bring the window forward.
std::optional<std::string> deep_link_user(const platform::RawUrl& link);

// The chats page with the user's fragment, resolved against the webview's current URL; nullopt
// when the current URL cannot be resolved against.
std::optional<std::string> chats_page_for(const std::string& current_url, const std::string& user);

// Where a link to the user moves a webview showing current_url: the chats page with the fragment,
// or nullopt when the webview already shows exactly that address (loading it again would make a
// new document of it) or current_url cannot be resolved against.
std::optional<std::string> deep_link_target(const std::string& current_url, const std::string& user);

// The first argument (the program's path included) that parses as an absolute URL of the scheme
// "tarnwick".
std::optional<std::string> first_deep_link_argument(const std::vector<std::string>& args);

// The first URL of the event's payload, a JSON array of URL texts; nullopt when the payload is not
// such an array or is empty.
std::optional<std::string> first_event_link(const platform::Json& payload);

void handle_deep_link(platform::App& app, const platform::RawUrl& link);

// The single-instance plug-in's callback for a later launch; its working directory is not used.
void on_second_instance(platform::App& app, const std::vector<std::string>& args, const std::string& cwd);

// The shell's listener of "deep-link://new-url".
void on_deep_link_event(platform::App& app, const platform::Json& payload);

} // namespace velmor
