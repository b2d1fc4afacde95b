/*
 * Checks how parse_absolute_url splits a link into scheme, host, port and path without decoding
 * it, and which texts it refuses.
 */
#include "platform/deep_link_url.h"

#include <gtest/gtest.h>

namespace velmor::platform {
namespace {

TEST(AbsoluteUrlTest, KeepsHostAndPathAsWritten) {
    struct Case {
        const char* text;
        const char* scheme;
        std::optional<std::string> host;
        std::optional<std::uint16_t> port;
        const char* path;
    };
    // The scheme is lowered but the host keeps its case, and "%61lice" stays undecoded.
    // Credentials end at the last "@", so "a:b@@alice:8080" gives host "alice" and port 8080. An
    // empty host ("///alice/") differs from none ("tarnwick:alice"), where the name lands in the
    // path. Outer blanks and inner tabs or newlines are dropped.
    const Case cases[] = {
        {"tarnwick://alice", "tarnwick", "alice", std::nullopt, ""},
        {"TarnWick://Alice/Path%2F?q#f", "tarnwick", "Alice", std::nullopt, "/Path%2F"},
        {"tarnwick://%61lice", "tarnwick", "%61lice", std::nullopt, ""},
        {"tarnwick://a:b@@alice:8080/x", "tarnwick", "alice", 8080, "/x"},
        {"tarnwick://[::1]:9/", "tarnwick", "[::1]", 9, "/"},
        {"tarnwick:///alice/", "tarnwick", "", std::nullopt, "/alice/"},
        {"tarnwick:alice", "tarnwick", std::nullopt, std::nullopt, "alice"},
        {"  tarnwick://al\tice\n ", "tarnwick", "alice", std::nullopt, ""},
        {"mailto:alice@example.org?subject=x", "mailto", std::nullopt, std::nullopt, "alice@example.org"},
    };
    for (const Case& c : cases) {
        const std::optional<RawUrl> url = parse_absolute_url(c.text);
        ASSERT_TRUE(url) << c.text;
        EXPECT_EQ(url->scheme, c.scheme) << c.text;
        EXPECT_EQ(url->host, c.host) << c.text;
        EXPECT_EQ(url->port, c.port) << c.text;
        EXPECT_EQ(url->path, c.path) << c.text;
    }
}

TEST(AbsoluteUrlTest, RefusesWhatIsNotAnAbsoluteUrl) {
    // An inner space is refused, unlike a tab. Port 99999 exceeds the 16-bit range, and "@/" has
    // credentials but no host.
    for (const char* text : {"", "--hidden", "/usr/bin/velmor", "alice", "1tarnwick://alice",
                             "tar wick://alice", "tarnwick://al ice", "tarnwick://al<ice", "tarnwick://@/",
                             "tarnwick://alice:99999", "tarnwick://alice:8x", "tarnwick://[::1"}) {
        EXPECT_FALSE(parse_absolute_url(text)) << text;
    }
}

} // namespace
} // namespace velmor::platform
