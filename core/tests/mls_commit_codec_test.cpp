// Codec of proposals, commits and ratchet trees against messages.json, and refusal of malformed input.
#include "mls/commit.h"
#include "mls/ratchet_tree.h"
#include "mls_vector_support.h"

#include <gtest/gtest.h>

namespace tw::mls {
namespace {

using test::hex_field;

// Decodes the proposal, commit and ratchet tree bodies held in messages.json, encodes the results
// again and demands identical bytes, so a codec that drops, reorders or rewrites a field fails
// even if its own decoder accepts the output. Malformed input is then made by damaging the first
// vector's commit or by writing a few bytes by hand, and the decoders must answer it with an
// error.
TEST(CommitCodec, RoundTripsVectorMessages) {
    const auto vectors = test::load_vectors("messages.json");
    ASSERT_FALSE(vectors.empty());
    // The vectors carry proposal bodies; the Proposal adds the two-byte type in front.
    const std::pair<const char*, std::uint16_t> bodies[] = {
        {"add_proposal", 1},
        {"update_proposal", 2},
        {"remove_proposal", 3},
        {"pre_shared_key_proposal", 4},
        {"re_init_proposal", 5},
        {"external_init_proposal", 6},
        {"group_context_extensions_proposal", 7},
    };
    int index = 0;
    for (const auto& v : vectors) {
        SCOPED_TRACE("case " + std::to_string(index++));
        for (const auto& [field, type] : bodies) {
            SCOPED_TRACE(field);
            // The type is written high byte first: remove_proposal with type 3 becomes 00 03, then
            // the vector body.
            Bytes encoded{static_cast<std::uint8_t>(type >> 8), static_cast<std::uint8_t>(type)};
            const Bytes body = hex_field(v, field);
            encoded.insert(encoded.end(), body.begin(), body.end());
            auto proposal = decode_proposal(encoded);
            ASSERT_TRUE(proposal) << proposal.error().message;
            EXPECT_EQ(static_cast<std::uint16_t>(proposal_type(*proposal)), type);
            EXPECT_EQ(encode_proposal(*proposal), encoded);
        }
        auto commit = decode_commit(hex_field(v, "commit"));
        ASSERT_TRUE(commit) << commit.error().message;
        EXPECT_EQ(encode_commit(*commit), hex_field(v, "commit"));
        auto tree = RatchetTree::decode(hex_field(v, "ratchet_tree"));
        ASSERT_TRUE(tree) << tree.error().message;
        EXPECT_EQ(tree->encode(), hex_field(v, "ratchet_tree"));
    }
}

TEST(CommitCodec, RefusesMalformedInput) {
    const auto vectors = test::load_vectors("messages.json");
    const Bytes commit = hex_field(vectors.at(0), "commit");
    Bytes trailing = commit;
    trailing.push_back(0);
    // The first byte is the length in bytes of the proposal list, here zero, so the decoder goes
    // straight on to the optional path.
    Bytes bad_presence = {0x00, 0x02};             // no proposals, presence byte 2
    Bytes bad_item = {0x01, 0x03};                 // item of type 3
    // The list is 3 bytes long: 01 marks an inline proposal and 00 08 is its type, one above the
    // highest type in the round-trip table.
    Bytes bad_proposal = {0x03, 0x01, 0x00, 0x08}; // proposal type 8
    const std::pair<const char*, Bytes> commits[] = {
        {"trailing byte", trailing},
        {"truncated", Bytes(commit.begin(), commit.end() - 1)},
        {"bad path presence", bad_presence},
        {"unknown proposal-or-reference type", bad_item},
        {"unknown proposal type", bad_proposal},
        {"empty", {}},
    };
    for (const auto& [name, encoded] : commits) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(decode_commit(encoded));
    }
    EXPECT_FALSE(decode_proposal(Bytes{0x00, 0x00}));
    // A remove carries a four-byte leaf index, and only three bytes follow the type.
    EXPECT_FALSE(decode_proposal(Bytes{0x00, 0x03, 0x00, 0x00, 0x00})); // remove cut short
}

} // namespace
} // namespace tw::mls
