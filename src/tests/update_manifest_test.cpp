// The updater's pure rules: semantic-version precedence, Content-Length, the endpoint template, the
// platform keys, the manifest's defects and the key order of the status record.
#include "platform/semver.h"
#include "platform/update_manifest.h"
#include "updates/updates.h"

#include <gtest/gtest.h>

namespace velmor::platform {
namespace {

TEST(SemVerTest, ParsesOnlyStrictVersions) {
    const struct {
        const char* text;
        bool valid;
    } cases[] = {
        {"0.1.13", true},
        {"1.0.0-alpha.1", true},
        {"1.0.0+build.5", true},
        {"1.0.0-rc.1+exp.sha.5114f85", true},
        {"1.0.0-0A.is.legal", true},
        {"v0.1.14", false},
        {"0.1", false},
        {"0.1.14.2", false},
        {"01.1.1", false},
        {"1.1.1-01", false},
        {"1.1.1-", false},
        {"1.1.1+", false},
        {"1.1.1-a..b", false},
        {"1.1.1-a_b", false},
        {"", false},
        {" 1.1.1", false},
        {"18446744073709551616.0.0", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parse_semver(c.text).has_value(), c.valid) << c.text;
    }
}

TEST(SemVerTest, PrecedenceFollowsTheStandard) {
    // Each is lower than the next (the standard's own example order, and a few more).
    const char* ordered[] = {"0.1.13",      "0.1.14-alpha",  "0.1.14-alpha.1", "0.1.14-alpha.beta",
                             "0.1.14-beta", "0.1.14-beta.2", "0.1.14-beta.11", "0.1.14-rc.1",
                             "0.1.14",      "0.2.0",         "1.0.0",          "10.0.0"};
    for (std::size_t i = 0; i + 1 < std::size(ordered); ++i) {
        auto lower = parse_semver(ordered[i]);
        auto higher = parse_semver(ordered[i + 1]);
        ASSERT_TRUE(lower && higher) << ordered[i];
        EXPECT_EQ(semver_precedence(*lower, *higher), std::strong_ordering::less)
            << ordered[i] << " < " << ordered[i + 1];
        EXPECT_EQ(semver_precedence(*higher, *lower), std::strong_ordering::greater) << ordered[i + 1];
    }
    EXPECT_EQ(semver_precedence(*parse_semver("0.1.14+a"), *parse_semver("0.1.14+b")),
              std::strong_ordering::equal)
        << "build metadata must not count";
}

TEST(ContentLengthTest, OnlyPlainUnsignedDecimals) {
    const struct {
        const char* text;
        std::optional<std::uint64_t> value;
    } cases[] = {
        {"12", 12},
        {"+12", 12},
        {"0", 0},
        {"-1", std::nullopt},
        {" 1", std::nullopt},
        {"1 ", std::nullopt},
        {"1a", std::nullopt},
        {"", std::nullopt},
        {"+", std::nullopt},
        {"18446744073709551615", UINT64_MAX},
        {"18446744073709551616", std::nullopt},
        {"0x10", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parse_content_length(c.text), c.value) << '"' << c.text << '"';
    }
}

TEST(EndpointTest, ReplacesPlainAndPercentEncodedVariables) {
    const EndpointVariables vars{"0.1.13", "linux", "x86_64", "deb"};
    const struct {
        const char* endpoint;
        const char* url;
    } cases[] = {
        {"https://h/v1/updates/desktop/{{target}}/{{arch}}/{{current_version}}",
         "https://h/v1/updates/desktop/linux/x86_64/0.1.13"},
        {"https://h/%7B%7Btarget%7D%7D/%7B%7Barch%7D%7D/"
         "%7B%7Bcurrent_version%7D%7D?t=%7B%7Bbundle_type%7D%7D",
         "https://h/linux/x86_64/0.1.13?t=deb"},
        {"https://h/{{bundle_type}}/{{bundle_type}}", "https://h/deb/deb"},
        {"https://h/{{unknown}}/{target}", "https://h/{{unknown}}/{target}"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(expand_endpoint(c.endpoint, vars), c.url) << c.endpoint;
    }
}

TEST(ManifestTest, PlatformKeysTryThePackageTypeFirst) {
    EXPECT_EQ(platform_keys({"0.1.13", "linux", "x86_64", "deb"}),
              (std::vector<std::string>{"linux-x86_64-deb", "linux-x86_64"}));
    EXPECT_EQ(platform_keys({"0.1.13", "linux", "aarch64", "unknown"}),
              (std::vector<std::string>{"linux-aarch64"}));

    const auto keys = platform_keys({"0.1.13", "linux", "x86_64", "appimage"});
    auto typed = parse_manifest(R"({"version":"0.1.14","platforms":{
        "linux-x86_64":{"url":"https://h/plain","signature":"s1"},
        "linux-x86_64-appimage":{"url":"https://h/appimage","signature":"s2"}}})",
                                keys);
    ASSERT_TRUE(typed) << typed.error();
    EXPECT_EQ(typed->url, "https://h/appimage");
    EXPECT_EQ(typed->signature, "s2");
    auto plain = parse_manifest(R"({"version":"0.1.14","notes":"Fixes","pub_date":"2026-12-01T00:00:00Z",
        "platforms":{"linux-x86_64":{"url":"https://h/plain","signature":"s1"}}})",
                                keys);
    ASSERT_TRUE(plain) << plain.error();
    EXPECT_EQ(plain->url, "https://h/plain");
    EXPECT_EQ(plain->notes, "Fixes");
    auto top = parse_manifest(R"({"version":"0.1.14","url":"https://h/top","signature":"s"})", keys);
    ASSERT_TRUE(top) << top.error();
    EXPECT_EQ(top->url, "https://h/top");
    EXPECT_EQ(top->notes, std::nullopt);
}

TEST(ManifestTest, DefectsAreErrors) {
    const auto keys = platform_keys({"0.1.13", "linux", "x86_64", "unknown"});
    const char* defects[] = {
        "not json",
        "[]",
        R"({"url":"https://h/f","signature":"s"})",
        R"({"version":"","url":"https://h/f","signature":"s"})",
        R"({"version":"v0.1.14","url":"https://h/f","signature":"s"})",
        R"({"version":14,"url":"https://h/f","signature":"s"})",
        R"({"version":"0.1.14","signature":"s"})",
        R"({"version":"0.1.14","url":"https://h/f"})",
        R"({"version":"0.1.14","url":"https://h/f","signature":"s","notes":5})",
        R"({"version":"0.1.14","platforms":{"linux-aarch64":{"url":"https://h/f","signature":"s"}}})",
        R"({"version":"0.1.14","platforms":[]})",
        R"({"version":"0.1.14","platforms":{"linux-x86_64":{"url":"https://h/f"}}})",
    };
    for (const char* body : defects) {
        EXPECT_FALSE(parse_manifest(body, keys).has_value()) << body;
    }
}

TEST(UpdateStatusTest, SerialisesItsKeysInOrder) {
    using updates::UpdateStatus;
    EXPECT_EQ(updates::serialize_update_status(std::nullopt).dump(), "null");
    EXPECT_EQ(updates::serialize_update_status(UpdateStatus{"0.1.14", "", 0, std::nullopt, false}).dump(),
              R"({"version":"0.1.14","notes":"","downloaded":0,"total":null,"ready":false})");
    EXPECT_EQ(
        updates::serialize_update_status(UpdateStatus{"0.1.14", "Notes", 42, UINT64_MAX, true}).dump(),
        R"({"version":"0.1.14","notes":"Notes","downloaded":42,"total":18446744073709551615,"ready":true})");
}

} // namespace
} // namespace velmor::platform
