// The response body read ahead of the page: bounded, answered in pieces up to a bound, ended with
// the last piece, and freed when cancelled.
#include "main_loop_test_support.h"
#include "platform/http_bridge_body.h"

#include <gio/gunixinputstream.h>
#include <gtest/gtest.h>
#include <unistd.h>

namespace velmor::platform {
namespace {

using namespace std::chrono_literals;
using testing::spin_for;
using testing::spin_until;

using Result = std::expected<BodyReadAhead::Piece, std::string>;

constexpr BodyReadAhead::Limits kLimits{1024 * 1024, 256 * 1024, 64 * 1024};

Bytes pattern(std::size_t size) {
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<std::uint8_t>((i * 7 + i / 4099) & 0xff);
    return bytes;
}

std::shared_ptr<BodyReadAhead> body_of(const Bytes& bytes, gsize declared = 0) {
    GBytes* data = g_bytes_new(bytes.data(), bytes.size());
    GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(data));
    g_bytes_unref(data);
    auto body = std::make_shared<BodyReadAhead>(std::move(stream), kLimits, declared);
    body->start();
    return body;
}

std::optional<Result> read_once(BodyReadAhead& body) {
    std::optional<Result> out;
    body.read([&](Result result) { out = std::move(result); });
    EXPECT_TRUE(spin_until([&] { return out.has_value(); }));
    return out;
}

TEST(BodyReadAheadTest, ReadsAheadWithinItsBoundAndAnswersInBoundedPieces) {
    const Bytes file = pattern(5 * 1024 * 1024 + 11);
    auto body = body_of(file);
    spin_for(100ms);
    EXPECT_GT(body->buffered(), 0u) << "nothing was read ahead";
    EXPECT_LE(body->buffered(), kLimits.buffer + kLimits.read);

    Bytes all;
    int pieces = 0;
    for (;;) {
        auto piece = read_once(*body);
        ASSERT_TRUE(piece && piece->has_value()) << (piece ? piece->error() : "no answer");
        ++pieces;
        EXPECT_LE((*piece)->data.size(), kLimits.answer);
        EXPECT_LE(body->buffered(), kLimits.buffer + kLimits.read);
        all.insert(all.end(), (*piece)->data.begin(), (*piece)->data.end());
        if ((*piece)->done)
            break;
        ASSERT_LT(pieces, 1000);
    }
    EXPECT_TRUE(all == file) << "the body arrives byte for byte";
    EXPECT_GE(pieces, int(file.size() / kLimits.answer)) << "each piece is bounded";
}

TEST(BodyReadAheadTest, AReadTakesAllThatWasBufferedUpToTheBound) {
    auto body = body_of(pattern(2 * 1024 * 1024));
    ASSERT_TRUE(spin_until([&] { return body->buffered() >= kLimits.buffer; }));
    auto piece = read_once(*body);
    ASSERT_TRUE(piece && piece->has_value());
    EXPECT_EQ((*piece)->data.size(), kLimits.answer);
    EXPECT_TRUE((*piece)->data == Bytes(pattern(kLimits.answer)));
}

TEST(BodyReadAheadTest, ADeclaredLengthSizesThePiecesToTheirBytesAndAWrongOneChangesNothingThatArrives) {
    const Bytes file = pattern(700 * 1024 + 5);
    for (gsize declared : {file.size(), gsize(0), gsize(100), 2 * file.size()}) {
        auto body = body_of(file, declared);
        ASSERT_TRUE(spin_until([&] { return body->buffered() == file.size(); })) << declared;
        Bytes all;
        for (int pieces = 0;; ++pieces) {
            ASSERT_LT(pieces, 10);
            auto piece = read_once(*body);
            ASSERT_TRUE(piece && piece->has_value()) << declared;
            const Bytes& data = (*piece)->data;
            EXPECT_LE(data.size(), kLimits.answer);
            if (declared == file.size())
                EXPECT_EQ(data.capacity(), data.size()) << "a piece holds no room beyond its bytes";
            all.insert(all.end(), data.begin(), data.end());
            if ((*piece)->done)
                break;
        }
        EXPECT_TRUE(all == file) << "declared " << declared;
    }
}

TEST(BodyReadAheadTest, AnEmptyBodyEndsAtOnceAndASecondReadIsRefused) {
    auto body = body_of({});
    auto piece = read_once(*body);
    ASSERT_TRUE(piece && piece->has_value());
    EXPECT_TRUE((*piece)->done);
    EXPECT_TRUE((*piece)->data.empty());

    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    auto waiting = std::make_shared<BodyReadAhead>(
        GObjectPtr<GInputStream>(g_unix_input_stream_new(fds[0], TRUE)), kLimits);
    waiting->start();
    std::optional<Result> first, second;
    waiting->read([&](Result result) { first = std::move(result); });
    waiting->read([&](Result result) { second = std::move(result); });
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(second->error(), "a read of this body is already in progress");
    ASSERT_EQ(write(fds[1], "abc", 3), 3);
    ASSERT_TRUE(spin_until([&] { return first.has_value(); }));
    EXPECT_EQ((*first)->data, (Bytes{'a', 'b', 'c'})) << "a read is answered with what came, not held back";
    EXPECT_FALSE((*first)->done);
    close(fds[1]);
    auto last = read_once(*waiting);
    ASSERT_TRUE(last && last->has_value());
    EXPECT_TRUE((*last)->done);
}

TEST(BodyReadAheadTest, CancellingFreesTheBufferAndAnswersAWaitingRead) {
    auto full = body_of(pattern(3 * 1024 * 1024));
    ASSERT_TRUE(spin_until([&] { return full->buffered() >= kLimits.buffer; }));
    full->cancel();
    EXPECT_EQ(full->buffered(), 0u);
    spin_for(50ms);
    EXPECT_EQ(full->buffered(), 0u) << "nothing is read after the cancel";

    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    auto waiting = std::make_shared<BodyReadAhead>(
        GObjectPtr<GInputStream>(g_unix_input_stream_new(fds[0], TRUE)), kLimits);
    waiting->start();
    std::optional<Result> pending;
    waiting->read([&](Result result) { pending = std::move(result); });
    spin_for(30ms);
    EXPECT_FALSE(pending.has_value());
    waiting->cancel();
    ASSERT_TRUE(pending.has_value());
    EXPECT_EQ(pending->error(), "Request cancelled");
    close(fds[1]);
}

} // namespace
} // namespace velmor::platform
