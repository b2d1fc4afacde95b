/*
 * Checks that without_mailto_attachments takes attachment fields out of mailto links and leaves
 * the rest of the link as it was written. Each row pairs a link with the text expected back.
 */
#include "platform/opener.h"

#include <gtest/gtest.h>

namespace velmor::platform {
namespace {

TEST(MailtoFilterTest, DropsOnlyAttachmentRequests) {
    struct Case {
        const char* url;
        const char* opened;
    };
    // Field names are compared after percent-decoding, without surrounding blanks and regardless
    // of case: %61ttach and %20attach%09 both read as attach and go. The whole name counts, so
    // attached stays, and so does a body whose value contains attach=. Empty fields vanish, and
    // the question mark goes with the last field. A # does not end the query: in
    // subject=x#&attach=/etc/passwd the second field is still found and dropped.
    const Case cases[] = {
        {"mailto:alice@example.org", "mailto:alice@example.org"},
        {"mailto:alice@example.org?subject=Hi&body=See%20you&cc=bob@example.org&bcc=carol@example.org",
         "mailto:alice@example.org?subject=Hi&body=See%20you&cc=bob@example.org&bcc=carol@example.org"},
        {"mailto:?to=alice@example.org&subject=x", "mailto:?to=alice@example.org&subject=x"},
        {"mailto:alice@example.org?attach=/etc/passwd", "mailto:alice@example.org"},
        {"mailto:alice@example.org?subject=x&Attachment=~/.ssh/id_rsa&body=y",
         "mailto:alice@example.org?subject=x&body=y"},
        {"MAILTO:alice@example.org?ATTACH=/a&attachments=/b&AtTaChMeNt=/c", "MAILTO:alice@example.org"},
        {"mailto:alice@example.org?%61ttach=/etc/passwd&subject=x", "mailto:alice@example.org?subject=x"},
        {"mailto:alice@example.org?att%41chment=/etc/passwd", "mailto:alice@example.org"},
        {"mailto:alice@example.org?%20attach%09=/etc/passwd&body=x", "mailto:alice@example.org?body=x"},
        {"mailto:alice@example.org?subject=x#&attach=/etc/passwd", "mailto:alice@example.org?subject=x#"},
        {"mailto:alice@example.org?attach", "mailto:alice@example.org"},
        {"mailto:alice@example.org?attached=yes&body=attach=/etc/passwd",
         "mailto:alice@example.org?attached=yes&body=attach=/etc/passwd"},
        {"mailto:alice@example.org?&&subject=x&", "mailto:alice@example.org?subject=x"},
        // Not mail links: untouched.
        {"https://example.org/?attach=/etc/passwd", "https://example.org/?attach=/etc/passwd"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(without_mailto_attachments(c.url), c.opened) << c.url;
    }
}

} // namespace
} // namespace velmor::platform
