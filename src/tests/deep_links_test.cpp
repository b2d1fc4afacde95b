/*
 * Follows a deep link from where it comes in to the page it opens. A link is picked from the
 * command line or from an event payload, and once parsed it yields a user name or nothing. The
 * name is then joined to the origin of the current page to form the address of the chat, which is
 * withheld when the window is already there. An empty optional stands for "nothing to do" at each
 * of these steps, so most tests are tables pairing an input with an expected optional.
 */
#include "lib/deep_links.h"
#include "platform/deep_link.h"

#include <gtest/gtest.h>

namespace velmor {
namespace {

struct NameCase {
    const char* link;
    std::optional<std::string> user; // nullopt: the window comes forward, no navigation
};

class DeepLinkUserTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(DeepLinkUserTest, NamesTheUser) {
    // The link must parse first, so an expected nullopt below comes from the rule for names and
    // not from the URL parser.
    const std::optional<platform::RawUrl> link = platform::parse_absolute_url(GetParam().link);
    ASSERT_TRUE(link) << GetParam().link;
    EXPECT_EQ(deep_link_user(*link), GetParam().user) << GetParam().link;
}

// The name may stand in the host or, without one, in the path, with leading "@" and a closing
// slash dropped. Three characters ("abc") and 32 are accepted, two and 33 are not. A query is
// ignored, but a further path segment as in "alice/bob" voids the name.
INSTANTIATE_TEST_SUITE_P(
    Names, DeepLinkUserTest,
    ::testing::Values(
        NameCase{"tarnwick://alice", "alice"}, NameCase{"tarnwick://@alice", "alice"},
        NameCase{"tarnwick://@@alice/", "alice"}, NameCase{"tarnwick:alice", "alice"},
        NameCase{"tarnwick:///alice/", "alice"}, NameCase{"tarnwick:@alice", "alice"},
        NameCase{"tarnwick://Alice_99", "Alice_99"}, NameCase{"TARNWICK://bob", "bob"},
        NameCase{"tarnwick://abc", "abc"},
        NameCase{"tarnwick://abcdefghijklmnopqrstuvwxyz012345", "abcdefghijklmnopqrstuvwxyz012345"},
        // Too short or too long: only revealed.
        NameCase{"tarnwick://al", std::nullopt}, NameCase{"tarnwick://", std::nullopt},
        NameCase{"tarnwick:///", std::nullopt}, NameCase{"tarnwick:@@@", std::nullopt},
        NameCase{"tarnwick://abcdefghijklmnopqrstuvwxyz0123456", std::nullopt},
        // Characters outside the rule, escapes undecoded.
        NameCase{"tarnwick://alice.smith", std::nullopt}, NameCase{"tarnwick://al%20ice", std::nullopt},
        NameCase{"tarnwick://alice/bob", std::nullopt}, NameCase{"tarnwick://alice?x=1", "alice"},
        NameCase{"tarnwick://al-ice", std::nullopt}, NameCase{"tarnwick://%61lice", std::nullopt}));

TEST(DeepLinkUserTest, MeasuresBytesNotCharacters) {
    // Eleven two-byte letters are 22 bytes: within the length limits but not ASCII.
    const std::optional<platform::RawUrl> link = platform::parse_absolute_url("tarnwick://ééééééééééé");
    // The parser accepts the letters; it is deep_link_user that turns them down.
    ASSERT_TRUE(link);
    EXPECT_EQ(deep_link_user(*link), std::nullopt);
}

TEST(DeepLinkArgumentsTest, TakesTheFirstLinkOfTheScheme) {
    struct Case {
        std::vector<std::string> args;
        std::optional<std::string> link;
    };
    const std::vector<Case> cases = {
        {{"/usr/bin/velmor"}, std::nullopt},
        {{"/usr/bin/velmor", "--hidden"}, std::nullopt},
        {{"/usr/bin/velmor", "tarnwick://alice"}, "tarnwick://alice"},
        {{"/usr/bin/velmor", "--hidden", "tarnwick://bob"}, "tarnwick://bob"},
        {{"/usr/bin/velmor", "https://example.org/", "TarnWick:carol", "tarnwick://dave"}, "TarnWick:carol"},
        {{"/usr/bin/velmor", "https://example.org/", "tarnwickx://eve"}, std::nullopt},
        {{"/usr/bin/velmor", "tarnwick"}, std::nullopt},
        // Not URLs at all: a host with a space, credentials without a host, a bad port.
        {{"/usr/bin/velmor", "tarnwick://al ice", "tarnwick://@/", "tarnwick://bob:99999",
          "tarnwick://carol"},
         "tarnwick://carol"},
        {{"/usr/bin/velmor", std::string("\xff\xfe", 2)}, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(first_deep_link_argument(c.args), c.link) << ::testing::PrintToString(c.args);
    }
}

// Stricter than first_deep_link_argument: the link has to be the sole argument after the program
// name, so "--hidden" on either side of it gives nothing. A link in the first position is taken
// for the program name and ignored.
TEST(DeepLinkArgumentsTest, PlugInTakesOnlyALoneLinkOfItsSchemes) {
    const std::vector<std::string> schemes = {"tarnwick"};
    struct Case {
        std::vector<std::string> args;
        std::optional<std::string> link;
    };
    const std::vector<Case> cases = {
        {{"velmor", "tarnwick://alice"}, "tarnwick://alice"},
        {{"velmor", "Tarnwick://alice"}, "Tarnwick://alice"},
        {{"velmor", "--hidden", "tarnwick://alice"}, std::nullopt},
        {{"velmor", "tarnwick://alice", "--hidden"}, std::nullopt},
        {{"velmor", "https://example.org/"}, std::nullopt},
        {{"velmor"}, std::nullopt},
        {{"tarnwick://alice"}, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::launch_link(c.args, schemes), c.link) << ::testing::PrintToString(c.args);
    }
}

TEST(DeepLinkEventTest, TakesTheFirstUrlOfAValidList) {
    using platform::Json;
    // One bad entry voids the whole list, even behind a good first link, as the 7 shows. The
    // scheme is not looked at here: an https address is returned like the others, so a caller has
    // to check it separately.
    struct Case {
        Json payload;
        std::optional<std::string> link;
    };
    const std::vector<Case> cases = {
        {Json::array({"tarnwick://alice", "tarnwick://bob"}), "tarnwick://alice"},
        {Json::array({"https://example.org/"}), "https://example.org/"},
        {Json::array(), std::nullopt},
        {Json("tarnwick://alice"), std::nullopt},
        {Json::object({{"url", "tarnwick://alice"}}), std::nullopt},
        {Json(nullptr), std::nullopt},
        {Json::array({"tarnwick://alice", 7}), std::nullopt},
        {Json::array({"not a url", "tarnwick://alice"}), std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(first_event_link(c.payload), c.link) << c.payload.dump();
    }
}

// Scheme and host are taken from the current address, while its path, query and fragment are all
// replaced: "/qr/?step=2" leaves no trace in the result. Without a current address there is no
// origin to build on, hence no page.
TEST(ChatsPageTest, StaysOnTheCurrentOrigin) {
    EXPECT_EQ(chats_page_for("velmor://app.invalid/index.html", "alice"),
              "velmor://app.invalid/chats/#with=alice");
    EXPECT_EQ(chats_page_for("velmor://app.invalid/chats/#with=bob", "alice"),
              "velmor://app.invalid/chats/#with=alice");
    EXPECT_EQ(chats_page_for("velmor://app.invalid/qr/?step=2", "Al_1"),
              "velmor://app.invalid/chats/#with=Al_1");
    EXPECT_EQ(chats_page_for("", "alice"), std::nullopt);
}

// Only a different address is loaded: one that differs in its fragment alone is a same-document
// navigation, the very same address would be a new document.
TEST(ChatsPageTest, ATargetIsLoadedOnlyWhenTheAddressDiffers) {
    // The two empty targets have different reasons: in one the chat with alice is already open, in
    // the other there is no current address to start from. "/chats/" without a fragment still
    // counts as different and is loaded.
    const struct {
        const char* current;
        std::optional<std::string> target;
    } cases[] = {
        {"velmor://app.invalid/index.html", "velmor://app.invalid/chats/#with=alice"},
        {"velmor://app.invalid/chats/", "velmor://app.invalid/chats/#with=alice"},
        {"velmor://app.invalid/chats/#with=bob", "velmor://app.invalid/chats/#with=alice"},
        {"velmor://app.invalid/chats/#with=alice", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(deep_link_target(c.current, "alice"), c.target) << c.current;
    }
}

} // namespace
} // namespace velmor
