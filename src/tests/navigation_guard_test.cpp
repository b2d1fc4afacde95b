/*
 * Puts a table of URLs through judge_navigation and expects Allow, OpenExternally, Download or
 * Refuse for each. Every row becomes a test of its own, so one wrong verdict does not hide the
 * others. Scheme and host count together: app.invalid is allowed under velmor, opened externally
 * under https and refused under ftp.
 */
#include "lib/navigation_guard.h"

#include <gtest/gtest.h>

namespace velmor {
namespace {

struct NavigationCase {
    // Points at a string literal, which lives as long as the program, so the copies gtest keeps
    // until the tests run stay valid.
    const char* url;
    NavigationVerdict verdict;
};

class NavigationGuardTest : public ::testing::TestWithParam<NavigationCase> {};

TEST_P(NavigationGuardTest, JudgesTheUrl) {
    // The URL is added to the message because gtest numbers the rows and cannot print this struct
    // readably.
    EXPECT_EQ(judge_navigation(GetParam().url), GetParam().verdict) << GetParam().url;
}

INSTANTIATE_TEST_SUITE_P(
    Rules, NavigationGuardTest,
    ::testing::Values(
        // The shell's own pages.
        NavigationCase{"velmor://app.invalid/index.html", NavigationVerdict::Allow},
        NavigationCase{"velmor://app.invalid/chats/#with=alice", NavigationVerdict::Allow},
        NavigationCase{"VELMOR://app.invalid/qr/", NavigationVerdict::Allow},
        // The asset host over the network is a network address, with or without a port.
        NavigationCase{"http://app.invalid/index.html", NavigationVerdict::OpenExternally},
        NavigationCase{"https://app.invalid:8443/", NavigationVerdict::OpenExternally},
        NavigationCase{"ftp://app.invalid/", NavigationVerdict::Refuse},
        NavigationCase{"ws://app.invalid:80/", NavigationVerdict::Refuse},
        // Web and mail links leave for the system opener.
        NavigationCase{"https://example.org/page?q=1", NavigationVerdict::OpenExternally},
        NavigationCase{"HTTP://example.org/", NavigationVerdict::OpenExternally},
        NavigationCase{"mailto:someone@example.org?subject=hi", NavigationVerdict::OpenExternally},
        // Everything else stays out.
        NavigationCase{"tel:+123456", NavigationVerdict::Refuse},
        NavigationCase{"ftp://example.org/file", NavigationVerdict::Refuse},
        NavigationCase{"file:///etc/passwd", NavigationVerdict::Refuse},
        NavigationCase{"data:text/html,<p>hi</p>", NavigationVerdict::Refuse},
        // A file the page made is saved; a blob of any other origin is refused.
        NavigationCase{"blob:velmor://app.invalid/1b4e28ba-2fa1-11d2-883f-0016d3cca427",
                       NavigationVerdict::Download},
        NavigationCase{"BLOB:velmor://app.invalid/1234", NavigationVerdict::Download},
        NavigationCase{"blob:https://example.org/1234", NavigationVerdict::Refuse},
        NavigationCase{"blob:velmor://app.invalid.example.org/1234", NavigationVerdict::Refuse},
        NavigationCase{"blob:velmor://other.invalid/1234", NavigationVerdict::Refuse},
        NavigationCase{"blob:null/1234", NavigationVerdict::Refuse},
        NavigationCase{"blob:", NavigationVerdict::Refuse},
        NavigationCase{"about:blank", NavigationVerdict::Refuse},
        NavigationCase{"javascript:alert(1)", NavigationVerdict::Refuse},
        NavigationCase{"tarnwick://alice", NavigationVerdict::Refuse},
        NavigationCase{"/chats/", NavigationVerdict::Refuse}, NavigationCase{"", NavigationVerdict::Refuse}));

} // namespace
} // namespace velmor
