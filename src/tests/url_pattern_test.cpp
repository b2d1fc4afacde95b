// URL scopes are matched on parsed URLs, window labels by glob.
#include "platform/url_pattern.h"

#include <gtest/gtest.h>

namespace velmor::platform {
namespace {

struct ScopeCase {
    std::string_view url;
    bool allowed;
};

TEST(ScopeMatcher, ApiHostScopeAdmitsOnlyThatHostOverHttps) {
    const UrlScope scope{{"https://api.example.com/*"}, {}};
    const ScopeCase cases[] = {
        {"https://api.example.com/v1/accounts/me", true},
        {"https://api.example.com/", true},
        {"https://api.example.com", true},
        {"https://api.example.com/v1/x?y=1#z", true},
        {"https://API.Example.COM/v1/x", true},       // host compared lower-case
        {"HTTPS://api.example.com/v1/x", true},       // scheme too
        {"https://api.example.com:443/v1/x", true},   // the default port written out
        {"https://api.example.com:8443/v1/x", false}, // another port
        {"http://api.example.com/v1/x", false},       // plain http
        {"wss://api.example.com/v1/realtime", false},
        {"https://api.example.com.evil.test/v1/x", false}, // a prefix is not the host
        {"https://evil.test/api.example.com/v1/x", false},
        {"https://api.example.com@evil.test/v1/x", false}, // user-info: the host is evil.test
        {"https://evil.test#@api.example.com/", false},
        {"https://web.example.com/status/a.webp", false},
        {"not a url", false},
        {"/v1/accounts/me", false}, // relative
    };
    for (const auto& [url, allowed] : cases) {
        EXPECT_EQ(url_in_scope(scope, url), allowed) << url;
    }
}

TEST(ScopeMatcher, ConfiguredPortMustMatchExactly) {
    const UrlScope https{{"https://localhost:8443/*"}, {}};
    const UrlScope wss{{"wss://localhost:8443/*"}, {}};
    EXPECT_TRUE(url_in_scope(https, "https://localhost:8443/v1/x"));
    EXPECT_FALSE(url_in_scope(https, "https://localhost/v1/x"));
    EXPECT_FALSE(url_in_scope(https, "https://localhost:8444/v1/x"));
    EXPECT_TRUE(url_in_scope(wss, "wss://localhost:8443/v1/realtime"));
    EXPECT_FALSE(url_in_scope(wss, "ws://localhost:8443/v1/realtime"));
}

TEST(ScopeMatcher, InternationalHostsCompareInAsciiForm) {
    const UrlScope scope{{"https://xn--bcher-kva.example/*"}, {}};
    EXPECT_TRUE(url_in_scope(scope, "https://bücher.example/x"));
    EXPECT_TRUE(url_in_scope(scope, "https://xn--bcher-kva.example/x"));
    EXPECT_FALSE(url_in_scope(scope, "https://bucher.example/x"));
}

TEST(ScopeMatcher, OpenerScopeAdmitsWebAndMailLinksOnly) {
    const UrlScope scope{{"https://*", "http://*", "mailto:*"}, {}};
    const ScopeCase cases[] = {
        {"https://example.com/page", true},   {"https://example.com:8443/page", true},
        {"http://example.com", true},         {"mailto:someone@example.com", true},
        {"MAILTO:someone@example.com", true}, {"tel:+15551234", false},
        {"file:///etc/passwd", false},        {"ftp://example.com/file", false},
        {"javascript:alert(1)", false},       {"data:text/html,hi", false},
        {"https:///no-host", false},
    };
    for (const auto& [url, allowed] : cases) {
        EXPECT_EQ(url_in_scope(scope, url), allowed) << url;
    }
}

TEST(ScopeMatcher, DenyPatternsWinAndEmptyScopesAdmitNothing) {
    const UrlScope scope{{"https://*"}, {"https://blocked.example/*"}};
    EXPECT_TRUE(url_in_scope(scope, "https://open.example/x"));
    EXPECT_FALSE(url_in_scope(scope, "https://blocked.example/x"));
    EXPECT_FALSE(url_in_scope(UrlScope{}, "https://open.example/x"));
}

TEST(ScopeMatcher, PathPatternsAreGlobs) {
    EXPECT_TRUE(url_matches_pattern("https://h.example/v1/a/b", "https://h.example/v1/*"));
    EXPECT_FALSE(url_matches_pattern("https://h.example/v2/a", "https://h.example/v1/*"));
    EXPECT_TRUE(url_matches_pattern("https://h.example/exact", "https://h.example/exact"));
    EXPECT_FALSE(url_matches_pattern("https://h.example/exactly", "https://h.example/exact"));
}

TEST(WindowGlob, MatchesLabels) {
    const std::tuple<std::string_view, std::string_view, bool> cases[] = {
        {"main", "main", true},  {"main", "main2", false}, {"main", "Main", false},  {"main", "", false},
        {"*", "anything", true}, {"*", "", true},          {"m*n", "main", true},    {"m?in", "main", true},
        {"m?in", "min", false},  {"*-*", "a-b-c", true},   {"a*b*c", "abbbc", true}, {"a*b*c", "acb", false},
    };
    for (const auto& [pattern, label, matches] : cases) {
        EXPECT_EQ(glob_matches(pattern, label), matches) << pattern << " ~ " << label;
    }
}

} // namespace
} // namespace velmor::platform
