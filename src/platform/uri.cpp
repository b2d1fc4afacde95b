/*
 * Splits absolute URLs with GLib and brings scheme and host to one lower-case form, so that
 * callers can compare them with plain equality.
 */
#include "platform/uri.h"

#include "platform/gobject_ptr.h"

#include <glib.h>

namespace velmor::platform {

namespace {

std::string lower(std::string text) {
    for (char& c : text) {
        c = g_ascii_tolower(c);
    }
    return text;
}

} // namespace

int default_port(std::string_view scheme) {
    if (scheme == "http" || scheme == "ws") {
        return 80;
    }
    if (scheme == "https" || scheme == "wss") {
        return 443;
    }
    return -1;
}

std::optional<ParsedUrl> parse_url(std::string_view url) {
    std::string text(url);
    char* scheme = nullptr;
    char* userinfo = nullptr;
    char* host = nullptr;
    int port = -1;
    char* path = nullptr;
    // The ENCODED flag keeps percent escapes in the path, so "%2F" is not turned into a separator.
    if (!g_uri_split(text.c_str(), G_URI_FLAGS_ENCODED, &scheme, &userinfo, &host, &port, &path, nullptr,
                     nullptr, nullptr)) {
        return std::nullopt;
    }
    // GLib allocated these strings; taking ownership before the next return frees them on every
    // path.
    GCharPtr scheme_owner(scheme), userinfo_owner(userinfo), host_owner(host), path_owner(path);
    if (scheme == nullptr) {
        return std::nullopt; // not absolute
    }
    ParsedUrl parsed;
    parsed.scheme = lower(scheme);
    parsed.has_authority = host != nullptr;
    parsed.has_userinfo = userinfo != nullptr;
    parsed.port = port;
    parsed.path = path ? path : "";
    if (host != nullptr && *host != '\0') {
        GCharPtr ascii(g_hostname_to_ascii(host));
        if (!ascii) {
            return std::nullopt;
        }
        parsed.host = lower(ascii.get());
    }
    return parsed;
}

} // namespace velmor::platform
