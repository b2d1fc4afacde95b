// Desktop notifications against a fake notification service on the session's own bus.
#include "lib/notify_text.h"
#include "notification_test_support.h"
#include "platform/notification.h"

#include <gtest/gtest.h>
#include <optional>

namespace velmor::platform {
namespace {

using velmor::test_support::FakeNotificationService;

std::string repeat(char c, std::size_t n) {
    return std::string(n, c);
}

TEST(NotificationSession, BodiesAreEscapedOnlyWhereTheServiceRendersMarkup) {
    const std::string title = "Ann & <Bob>";
    // The cut lands right after "&": escaping after the cut keeps the entity whole.
    const std::string long_body = repeat('a', 299) + "&<b>bold</b>";
    // In the second row the ampersand is character 300, the last one kept. Escaping then turns it
    // into five characters, so 304 are sent; escaping first could have cut the entity apart.
    struct Case {
        std::vector<std::string> capabilities;
        std::optional<std::string> body;
        std::string sent_body;
    } cases[] = {
        {{"body", "body-markup"}, "<i>hi</i> & bye", "&lt;i&gt;hi&lt;/i&gt; &amp; bye"},
        {{"body", "body-markup"}, long_body, repeat('a', 299) + "&amp;"},
        {{"body"}, "<i>hi</i> & bye", "<i>hi</i> & bye"},
        {{"body", "body-markup"}, std::nullopt, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sent_body);
        // Each case needs a service of its own, as the capabilities are fixed at construction. It
        // goes before the plugin, so the name is already requested when show runs, and its
        // destructor gives the name back for the next case.
        FakeNotificationService service(c.capabilities);
        NotificationPlugin plugin;
        auto text = velmor::notification_text(title, c.body);
        auto shown = plugin.show(text.title, text.body);
        ASSERT_TRUE(shown.has_value()) << shown.error();
        auto calls = service.shown();
        // A fatal check, since calls[0] below would read outside an empty list.
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].app_name, "Velmor");
        EXPECT_EQ(calls[0].summary, title);
        EXPECT_EQ(calls[0].body, c.sent_body);
    }
}

// Holds only while nobody owns the notification name on the session bus, so no fake may outlive
// its own test.
TEST(NotificationSession, NoServiceIsAnError) {
    NotificationPlugin plugin;
    auto shown = plugin.show("title", std::nullopt);
    ASSERT_FALSE(shown.has_value());
    EXPECT_FALSE(shown.error().empty());
}

} // namespace
} // namespace velmor::platform
