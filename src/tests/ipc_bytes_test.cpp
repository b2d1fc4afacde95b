// The byte path's tokens: one use, only by their webview and document, bounded, gone with the
// document; and the Base64 text of bodies small enough to ride in the message.
#include "platform/ipc_bytes.h"

#include <gtest/gtest.h>

namespace velmor::platform {
namespace {

// The two ints serve only as distinct addresses: an owner pairs a webview's address with a
// document number. kPage is the rightful owner throughout, and changing either half of the pair
// gives a stranger that must be refused.
int webview_a = 0;
int webview_b = 0;
const IpcBytes::Owner kPage{&webview_a, 1};

IpcRequest request(std::string command) {
    IpcRequest out;
    out.command = std::move(command);
    return out;
}

TEST(IpcBytesTest, InlineBytesRoundTripUpToTheBound) {
    // One, two and three bytes end in two, one and no padding characters; the last two sizes sit
    // just below and exactly at the bound.
    for (std::size_t size :
         {std::size_t(1), std::size_t(2), std::size_t(3), kInlineIpcBytes - 1, kInlineIpcBytes}) {
        Bytes data(size);
        for (std::size_t i = 0; i < size; ++i) {
            // The shift keeps blocks of 256 bytes from repeating: byte 0 is 0, but byte 256 is
            // 1792 + 1, which wraps to 1. A block lost or swapped therefore shows.
            data[i] = std::uint8_t(i * 7 + (i >> 8));
        }
        auto decoded = decode_inline_bytes(encode_inline_bytes(data));
        ASSERT_TRUE(decoded.has_value()) << size;
        EXPECT_EQ(*decoded, data) << size;
    }
    // The bits split into 62, 63 and 60, so this pins the standard alphabet's "+" and "/" as well
    // as the padding.
    EXPECT_EQ(encode_inline_bytes(Bytes{0xfb, 0xff}), "+/8=");
    EXPECT_EQ(encode_inline_bytes(Bytes{}), "");
}

TEST(IpcBytesTest, InlineTextThatNamesNoBytesWithinTheBoundIsRefused) {
    const std::string over = encode_inline_bytes(Bytes(kInlineIpcBytes + 1, 9));
    // The explicit length of 4 keeps the embedded NUL in the view, where a plain literal would end
    // at "AQ". The views only borrow, so the string over has to outlive them.
    const std::string_view texts[] = {
        "", "AQ", "AQ==\n", "A===", "AQ=A", "-_8=", "+/8", " +/8=", "AQ==AQ==", {"AQ\0=", 4}, over};
    for (std::string_view text : texts) {
        EXPECT_FALSE(decode_inline_bytes(text)) << text;
    }
}

TEST(IpcBytesTest, AWaitingBodyIsTakenOnceAndOnlyByItsOwner) {
    IpcBytes bytes;
    auto token = bytes.await_body(kPage, request("plugin:http|fetch"), 5);
    ASSERT_TRUE(token.has_value());
    EXPECT_EQ(token->size(), 32u);
    // These refusals must not use the token up, since the rightful take below still has to
    // succeed.
    EXPECT_FALSE(bytes.take_body(*token, {&webview_b, 1})) << "another webview";
    EXPECT_FALSE(bytes.take_body(*token, {&webview_a, 2})) << "a later document";
    EXPECT_FALSE(bytes.take_body(token->substr(1), kPage));
    auto taken = bytes.take_body(*token, kPage);
    ASSERT_TRUE(taken.has_value());
    EXPECT_EQ(taken->request.command, "plugin:http|fetch");
    EXPECT_EQ(taken->size, 5u);
    EXPECT_FALSE(bytes.take_body(*token, kPage)) << "a token is good for one use";
    EXPECT_EQ(bytes.waiting_count(), 0u);
}

TEST(IpcBytesTest, StagedResultsAreFetchedOnceAndTheirBytesBounded) {
    IpcBytes bytes(IpcBytes::Limits{4, 10});
    auto first = bytes.stage(kPage, Bytes(4, 1));
    auto second = bytes.stage(kPage, Bytes(4, 2));
    ASSERT_TRUE(first && second);
    EXPECT_NE(*first, *second);
    EXPECT_FALSE(bytes.take_staged(*second, {&webview_b, 1}));
    EXPECT_EQ(bytes.take_staged(*second, kPage), Bytes(4, 2));
    EXPECT_FALSE(bytes.take_staged(*second, kPage));
    EXPECT_EQ(bytes.staged_bytes(), 4u);

    // Past the bound the oldest result goes; the staged bytes never pass it.
    auto third = bytes.stage(kPage, Bytes(4, 3));
    // The first and third results hold 8 bytes, and 4 more would make 12 against a bound of 10.
    // Dropping the first brings the total back to 8.
    auto fourth = bytes.stage(kPage, Bytes(4, 4));
    EXPECT_LE(bytes.staged_bytes(), 10u);
    EXPECT_FALSE(bytes.take_staged(*first, kPage));
    EXPECT_EQ(bytes.take_staged(*third, kPage), Bytes(4, 3));
    EXPECT_EQ(bytes.take_staged(*fourth, kPage), Bytes(4, 4));
    EXPECT_EQ(bytes.staged_bytes(), 0u);
}

TEST(IpcBytesTest, WaitingBodiesAreBoundedAndGoWithTheirDocument) {
    IpcBytes bytes(IpcBytes::Limits{2, 100});
    auto oldest = bytes.await_body(kPage, request("a"), 1);
    auto kept = bytes.await_body(kPage, request("b"), 1);
    // Two bodies may wait, so this third one pushes out the oldest instead of being refused.
    auto newest = bytes.await_body(kPage, request("c"), 1);
    EXPECT_EQ(bytes.waiting_count(), 2u);
    EXPECT_FALSE(bytes.take_body(*oldest, kPage));

    auto other = bytes.await_body({&webview_a, 2}, request("d"), 1);
    auto staged = bytes.stage(kPage, Bytes(50, 0));
    // Only the document number is passed. Document 2 of the same webview keeps its body, while
    // document 1 also loses its 50 staged bytes.
    bytes.drop_document(1);
    EXPECT_FALSE(bytes.take_body(*kept, kPage));
    EXPECT_FALSE(bytes.take_body(*newest, kPage));
    EXPECT_FALSE(bytes.take_staged(*staged, kPage));
    EXPECT_EQ(bytes.staged_bytes(), 0u);
    EXPECT_TRUE(bytes.take_body(*other, {&webview_a, 2}));
}

} // namespace
} // namespace velmor::platform
