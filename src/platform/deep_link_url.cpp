/*
 * Splits an absolute URL into scheme, host, port and path without decoding or normalising anything
 * but the scheme's case. The text is first stripped of stray whitespace and controls, then
 * consumed from the left: scheme, then the authority if "//" follows, then the path. Query,
 * fragment and credentials are discarded. A failure at any step makes the whole result empty, so
 * callers never see a half-read URL.
 */
#include "platform/deep_link_url.h"

#include <algorithm>
#include <charconv>

namespace velmor::platform {
namespace {

bool is_alpha(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// Leading and trailing controls and spaces go, tabs and newlines anywhere go.
std::string cleaned(std::string_view text) {
    // The cast matters where char is signed: bytes from 0x80 up would be negative there, and UTF-8
    // text at either end would be trimmed as if it were controls.
    const auto is_c0_or_space = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
    while (!text.empty() && is_c0_or_space(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && is_c0_or_space(text.back())) {
        text.remove_suffix(1);
    }
    std::string out;
    std::ranges::copy_if(text, std::back_inserter(out),
                         [](char c) { return c != '\t' && c != '\n' && c != '\r'; });
    return out;
}

bool is_forbidden_host_char(char c) {
    // The length is given explicitly because the list starts with a NUL, at which a plain literal
    // conversion would stop and leave the list empty.
    constexpr std::string_view kForbidden = std::string_view("\0\t\n\r #/:<>?@[\\]^|", 17);
    return kForbidden.find(c) != std::string_view::npos;
}

// Writes host and port only after every check has passed, so a false result leaves url as it was.
// For "me@[::1]:80" the host becomes "[::1]", brackets included, and the port 80.
bool read_authority(std::string_view authority, RawUrl& url) {
    // The last "@" ends the credentials, so an earlier one counts as part of them.
    const std::size_t at = authority.rfind('@');
    const bool has_credentials = at != std::string_view::npos;
    std::string_view host_port = has_credentials ? authority.substr(at + 1) : authority;
    std::string_view host = host_port;
    std::string_view port;
    if (host_port.starts_with('[')) {
        const std::size_t close = host_port.find(']');
        if (close == std::string_view::npos) {
            return false;
        }
        host = host_port.substr(0, close + 1);
        std::string_view after = host_port.substr(close + 1);
        if (!after.empty() && !after.starts_with(':')) {
            return false;
        }
        port = after.empty() ? after : after.substr(1);
    } else if (const std::size_t colon = host_port.find(':'); colon != std::string_view::npos) {
        // The split is at the first colon. In "a:1:2" the port text is "1:2", which the number
        // check below refuses.
        host = host_port.substr(0, colon);
        port = host_port.substr(colon + 1);
    }
    if (has_credentials && host_port.empty()) {
        return false;
    }
    if (host.starts_with('[')) {
        const auto is_ipv6_char = [](char c) {
            return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == ':' || c == '.';
        };
        // Three characters is the least that leaves something between the brackets.
        if (host.size() < 3 || !std::ranges::all_of(host.substr(1, host.size() - 2), is_ipv6_char)) {
            return false;
        }
    } else if (std::ranges::any_of(host, is_forbidden_host_char)) {
        return false;
    }
    // A colon with nothing after it, as in "host:", is accepted and leaves the port unset.
    if (!port.empty()) {
        unsigned value = 0;
        const auto [end, error] = std::from_chars(port.data(), port.data() + port.size(), value);
        // from_chars stops at the first non-digit without an error, so "80x" is caught only by
        // comparing the end position.
        if (error != std::errc() || end != port.data() + port.size() || value > 65535) {
            return false;
        }
        url.port = static_cast<std::uint16_t>(value);
    }
    url.host = std::string(host);
    return true;
}

} // namespace

std::optional<RawUrl> parse_absolute_url(std::string_view text) {
    const std::string input = cleaned(text);
    std::string_view rest = input;
    if (rest.empty() || !is_alpha(rest.front())) {
        return std::nullopt;
    }
    const std::size_t colon = rest.find(':');
    if (colon == std::string_view::npos) {
        return std::nullopt;
    }
    RawUrl url;
    for (const char c : rest.substr(0, colon)) {
        if (!is_alpha(c) && !is_digit(c) && c != '+' && c != '-' && c != '.') {
            return std::nullopt;
        }
        url.scheme += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
    rest.remove_prefix(colon + 1);
    // Cut before the authority is read, so a "/" or "@" inside a query cannot move the host's
    // bounds.
    rest = rest.substr(0, rest.find_first_of("?#"));
    if (rest.starts_with("//")) {
        rest.remove_prefix(2);
        // With no slash, find returns npos and min turns that into the full length, so everything
        // left is authority and the path is empty.
        const std::size_t path_start = std::min(rest.find('/'), rest.size());
        if (!read_authority(rest.substr(0, path_start), url)) {
            return std::nullopt;
        }
        rest.remove_prefix(path_start);
    }
    url.path = std::string(rest);
    return url;
}

// The empty string is a clear failure mark, since a parsed scheme has at least one letter.
std::string url_scheme(std::string_view text) {
    const std::optional<RawUrl> url = parse_absolute_url(text);
    return url ? url->scheme : std::string();
}

} // namespace velmor::platform
