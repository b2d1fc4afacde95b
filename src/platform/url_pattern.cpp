/*
 * Decides whether a URL falls within a permission scope. url_in_scope tries each pattern through
 * url_matches_pattern, which parses both sides with parse_url and leaves only the path, or the
 * rest of a URL without authority, to glob_matches. A URL or pattern that cannot be parsed matches
 * nothing.
 */
#include "platform/url_pattern.h"

#include "platform/uri.h"

#include <vector>

namespace velmor::platform {

bool glob_matches(std::string_view pattern, std::string_view text) {
    // Iterative matching with one backtrack point: linear in practice, no recursion.
    std::size_t p = 0, t = 0, star = std::string_view::npos, resume = 0;
    while (t < text.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == text[t])) {
            ++p;
            ++t;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            resume = t;
        } else if (star != std::string_view::npos) {
            // Lets the last star take one more character and retries. For "/a*c" on "/abcc", the
            // star first takes "b", the "c" then matches too early, and the retry with "bc"
            // reaches the end.
            p = star + 1;
            t = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') {
        ++p;
    }
    return p == pattern.size();
}

namespace {

int effective_port(const ParsedUrl& url) {
    return url.port != -1 ? url.port : default_port(url.scheme);
}

// "scheme:<glob>" with no authority ("mailto:*"): the scheme, then the glob over the rest of the URL.
bool matches_scheme_only(std::string_view pattern, std::string_view url, const ParsedUrl& target) {
    auto colon = pattern.find(':');
    auto wanted = parse_url(std::string(pattern.substr(0, colon)) + ":x");
    return wanted && wanted->scheme == target.scheme &&
           glob_matches(pattern.substr(colon + 1), url.substr(url.find(':') + 1));
}

} // namespace

bool url_matches_pattern(std::string_view url, std::string_view pattern) {
    auto target = parse_url(url);
    if (!target) {
        return false;
    }
    auto colon = pattern.find(':');
    if (colon == std::string_view::npos) {
        return false;
    }
    if (pattern.substr(colon + 1, 2) != "//") {
        return matches_scheme_only(pattern, url, *target);
    }

    // "scheme://host[:port][/path-glob]"; host "*" is any host.
    std::string_view scheme = pattern.substr(0, colon);
    std::string_view rest = pattern.substr(colon + 3);
    auto slash = rest.find('/');
    std::string_view authority = rest.substr(0, slash);
    std::string_view path_glob = slash == std::string_view::npos ? "*" : rest.substr(slash);
    bool any_host = authority == "*";

    std::string pattern_url =
        std::string(scheme) + "://" + (any_host ? std::string("any.invalid") : std::string(authority)) + "/";
    auto wanted = parse_url(pattern_url);
    if (!wanted || !target->has_authority || target->scheme != wanted->scheme) {
        return false;
    }
    if (!any_host) {
        if (target->host != wanted->host) {
            return false;
        }
        if (effective_port(*target) != effective_port(*wanted)) {
            return false;
        }
    } else if (target->host.empty()) {
        return false; // "*" is any host, on any port, but a host there must be
    }
    // The parsed path has no query or fragment, so neither affects the match here.
    std::string path = target->path.empty() ? "/" : target->path;
    return glob_matches(path_glob, path);
}

bool url_in_scope(const UrlScope& scope, std::string_view url) {
    bool allowed = false;
    for (const auto& pattern : scope.allow) {
        if (url_matches_pattern(url, pattern)) {
            allowed = true;
            break;
        }
    }
    if (!allowed) {
        return false;
    }
    // Deny patterns are tried after an allow match and override it, whatever their order in the
    // scope.
    for (const auto& pattern : scope.deny) {
        if (url_matches_pattern(url, pattern)) {
            return false;
        }
    }
    return true;
}

} // namespace velmor::platform
