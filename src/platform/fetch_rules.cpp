/*
 * Decides which methods, request headers and response headers are kept from the page, by matching
 * names against fixed lists without regard to ASCII case. The functions hold no state, and the
 * helpers work on views into the caller's text. A request header is judged by its full name, then
 * by prefix; a method override is also judged by its value, whose items go back through
 * is_forbidden_method.
 */
#include "platform/fetch_rules.h"

#include <algorithm>
#include <array>
#include <glib.h>

namespace velmor::platform {

namespace {

constexpr std::array<std::string_view, 21> kForbiddenRequestHeaders = {
    "Accept-Charset",
    "Accept-Encoding",
    "Access-Control-Request-Headers",
    "Access-Control-Request-Method",
    "Connection",
    "Content-Length",
    "Cookie",
    "Cookie2",
    "Date",
    "DNT",
    "Expect",
    "Host",
    "Keep-Alive",
    "Origin",
    "Referer",
    "Set-Cookie",
    "TE",
    "Trailer",
    "Transfer-Encoding",
    "Upgrade",
    "Via",
};

constexpr std::array<std::string_view, 3> kMethodOverrides = {"X-HTTP-Method", "X-HTTP-Method-Override",
                                                              "X-Method-Override"};

bool equal_ignoring_case(std::string_view a, std::string_view b) {
    // Equal sizes come first, so the comparison stays inside both views, which need not end in a
    // null.
    return a.size() == b.size() && g_ascii_strncasecmp(a.data(), b.data(), a.size()) == 0;
}

bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
    // substr shortens its count to what is there, so "Sec" yields three characters and fails the
    // size test against "Sec-".
    return equal_ignoring_case(text.substr(0, prefix.size()), prefix);
}

bool is_one_of(std::string_view name, const auto& names) {
    return std::ranges::any_of(names,
                               [&](std::string_view listed) { return equal_ignoring_case(name, listed); });
}

std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    // Blank text must leave here, since substr throws when it starts at npos.
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// A method override whose comma-separated value names a forbidden method.
bool overrides_to_forbidden_method(std::string_view value) {
    while (true) {
        const auto comma = value.find(',');
        // For "GET, TRACE" the first pass tests "GET" and the second "TRACE", its blank trimmed.
        // Without a comma, npos takes all that remains.
        if (is_forbidden_method(trimmed(value.substr(0, comma)))) {
            return true;
        }
        if (comma == std::string_view::npos) {
            return false;
        }
        value.remove_prefix(comma + 1);
    }
}

} // namespace

bool is_forbidden_method(std::string_view method) {
    return is_one_of(method, std::array<std::string_view, 3>{"CONNECT", "TRACE", "TRACK"});
}

bool is_forbidden_request_header(std::string_view name, std::string_view value) {
    return is_one_of(name, kForbiddenRequestHeaders) || starts_with_ignoring_case(name, "Proxy-") ||
           starts_with_ignoring_case(name, "Sec-") ||
           (is_one_of(name, kMethodOverrides) && overrides_to_forbidden_method(value));
}

bool is_forbidden_response_header(std::string_view name) {
    return equal_ignoring_case(name, "Set-Cookie") || equal_ignoring_case(name, "Set-Cookie2");
}

} // namespace velmor::platform
