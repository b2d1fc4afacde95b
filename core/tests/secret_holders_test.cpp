// The holders of secret bytes: what they hand on survives moves intact, and what they give up is
// left empty rather than a second copy of the secret.
#include "codec/tls.h"
#include "device/storage.h"
#include "util/secret_bytes.h"

#include <gtest/gtest.h>
#include <utility>

namespace tw {
namespace {

Bytes pattern(std::size_t size) {
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 7 + 1);
    return bytes;
}

TEST(SecretBytes, MovesHandOverTheBytesAndLeaveTheSourceEmpty) {
    SecretBytes first(pattern(40));
    SecretBytes second(std::move(first));
    EXPECT_TRUE(first.empty());
    EXPECT_EQ(Bytes(second.view().begin(), second.view().end()), pattern(40));

    SecretBytes third(pattern(8));
    third = std::move(second);
    EXPECT_TRUE(second.empty());
    EXPECT_EQ(Bytes(third.view().begin(), third.view().end()), pattern(40));

    third = std::move(third);
    EXPECT_EQ(third.size(), 40u);
}

// A secret writer moves its bytes to larger buffers itself; the output must equal a plain writer's
// at every size across the growth steps, nested vectors included.
TEST(SecretWriter, WritesWhatAPlainWriterWritesAcrossGrowth) {
    for (std::size_t size : {0u, 1u, 63u, 64u, 65u, 200u, 5000u}) {
        auto write = [&](codec::Writer& out) {
            out.u8(0x01);
            out.vector([&](codec::Writer& items) {
                for (std::size_t i = 0; i < size; ++i)
                    items.u16(static_cast<std::uint16_t>(i));
                items.opaque(pattern(size));
            });
            out.raw(pattern(size));
            out.u64(0x0102030405060708);
        };
        codec::Writer plain;
        codec::Writer secret(codec::Writer::Contents::secret);
        secret.reserve(size); // less than is written: growth follows the reserved room
        write(plain);
        write(secret);
        EXPECT_EQ(secret.bytes(), plain.bytes()) << size;
        Bytes taken = secret.take();
        EXPECT_EQ(taken, plain.bytes()) << size;
        EXPECT_TRUE(secret.bytes().empty());
    }
}

TEST(Storage, ReplacesRemovesAndMovesValues) {
    device::Storage storage;
    storage.put(Bytes{2}, pattern(10));
    storage.put(Bytes{1}, pattern(3));
    storage.put(Bytes{2}, pattern(20));
    ASSERT_TRUE(storage.get(Bytes{2}));
    EXPECT_EQ(Bytes(storage.get(Bytes{2})->begin(), storage.get(Bytes{2})->end()), pattern(20));
    EXPECT_TRUE(storage.remove(Bytes{1}));
    EXPECT_FALSE(storage.remove(Bytes{1}));
    EXPECT_FALSE(storage.get(Bytes{1}));

    storage.put(Bytes{0, 5}, pattern(1));
    storage.put(Bytes{0}, pattern(2));
    std::vector<Bytes> keys;
    for (const device::Storage::Entry* entry : storage.sorted_entries())
        keys.push_back(entry->first);
    EXPECT_EQ(keys, (std::vector<Bytes>{{0}, {0, 5}, {2}}));

    device::Storage moved(std::move(storage));
    EXPECT_EQ(storage.size(), 0u);
    EXPECT_EQ(moved.size(), 3u);
    device::Storage assigned;
    assigned.put(Bytes{9}, pattern(4));
    assigned = std::move(moved);
    EXPECT_EQ(moved.size(), 0u);
    EXPECT_FALSE(assigned.get(Bytes{9}));
    EXPECT_EQ(assigned.size(), 3u);
}

} // namespace
} // namespace tw
