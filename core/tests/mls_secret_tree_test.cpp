// Secret tree, sender ratchets and their deletion schedule (secret-tree.json).
#include "mls/private_message.h"
#include "mls/secret_tree.h"
#include "mls_vector_support.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace tw::mls {
namespace {

using test::hex_field;

// Exercises SecretTree, which hands out message keys per leaf, ratchet type and generation and
// deletes secrets as they are used up. Keys are compared with vectors, and trees made from the
// same secret are played against each other as sender and receiver. Deletion is observed from
// outside: a tree is serialized and this byte search looks for a secret in the result. The
// remaining tests cover the ordering limits, storage in mid-use and damaged stored state. Most
// requests change the tree, so the order of calls within a test matters.
bool contains(ByteView haystack, ByteView needle) {
    return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end()) != haystack.end();
}

// Serializes the tree as it stands now. The result is a snapshot, so a later key request does not
// alter it.
Bytes stored(const SecretTree& tree) {
    codec::Writer out;
    tree.write(out);
    return out.take();
}

TEST(SecretTree, MatchesVectors) {
    const auto vectors = test::load_vectors("secret-tree.json");
    ASSERT_FALSE(vectors.empty());
    for (const auto& v : vectors) {
        const auto& sender_data = v.at("sender_data");
        const Bytes secret = hex_field(sender_data, "sender_data_secret");
        const Bytes ciphertext = hex_field(sender_data, "ciphertext");
        EXPECT_EQ(sender_data_key(secret, ciphertext).value(), hex_field(sender_data, "key"));
        EXPECT_EQ(sender_data_nonce(secret, ciphertext).value(), hex_field(sender_data, "nonce"));

        const auto& leaves = v.at("leaves");
        // One tree serves all leaves of the vector, so deriving the keys of one leaf must leave
        // the secrets for the others reachable.
        auto tree =
            SecretTree::create(hex_field(v, "encryption_secret"), static_cast<std::uint32_t>(leaves.size()));
        ASSERT_TRUE(tree);
        for (std::uint32_t leaf = 0; leaf < leaves.size(); ++leaf) {
            for (const auto& g : leaves[leaf]) {
                const auto generation = g.at("generation").get<std::uint32_t>();
                SCOPED_TRACE("leaves " + std::to_string(leaves.size()) + " leaf " + std::to_string(leaf) +
                             " generation " + std::to_string(generation));
                // Both ratchets are asked for the same generation. A tree that shared one counter
                // between them would refuse the second request, because a generation is given out
                // once.
                auto handshake = tree->key_for(leaf, RatchetType::handshake, generation);
                auto application = tree->key_for(leaf, RatchetType::application, generation);
                ASSERT_TRUE(handshake);
                ASSERT_TRUE(application);
                EXPECT_EQ(handshake->key, hex_field(g, "handshake_key"));
                EXPECT_EQ(handshake->nonce, hex_field(g, "handshake_nonce"));
                EXPECT_EQ(application->key, hex_field(g, "application_key"));
                EXPECT_EQ(application->nonce, hex_field(g, "application_nonce"));
            }
        }
    }
}

// The secret is fixed, so two calls with the same leaf count give trees that derive identical
// keys. The tests that pair a sender with a receiver, or a tree with a twin, depend on this.
SecretTree fresh_tree(std::uint32_t leaves = 4) {
    return std::move(SecretTree::create(Bytes(32, 0x5a), leaves).value());
}

TEST(SecretTree, SendingWalksTheSameRatchetReceiversFollow) {
    SecretTree sender = fresh_tree();
    SecretTree receiver = fresh_tree();
    for (std::uint32_t expected = 0; expected < 3; ++expected) {
        // The sender does not choose a generation: next_key assigns 0, 1, 2 in turn and the
        // receiver asks for the number it was given.
        auto sent = sender.next_key(2, RatchetType::application);
        ASSERT_TRUE(sent);
        EXPECT_EQ(sent->generation, expected);
        auto received = receiver.key_for(2, RatchetType::application, expected);
        ASSERT_TRUE(received);
        EXPECT_EQ(received->key, sent->key);
        EXPECT_EQ(received->nonce, sent->nonce);
    }
    // The two ratchets of a leaf and the ratchets of two leaves are distinct.
    EXPECT_NE(sender.next_key(2, RatchetType::handshake)->key,
              sender.next_key(3, RatchetType::handshake)->key);
}

TEST(SecretTree, ReceivingRulesForOrderAndDistance) {
    // Steps of a case run in order on one tree, so each result depends on the requests before it.
    struct Step {
        std::uint32_t generation;
        bool accepted;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    // Backward, the limit is five: after 10 is used, 5 is still available and 4 is not. Forward,
    // it is 1000 steps from the next unused generation: after 500 that is 501, so 1501 is
    // accepted; it then becomes 1502, so 2502 would be the last and 2503 is refused. A request
    // refused for distance leaves the ratchet in place, which is why 0 still works after 1001.
    const Case cases[] = {
        {"a key is handed out once", {{3, true}, {3, false}}},
        {"late messages within the tolerance", {{10, true}, {9, true}, {5, true}, {7, true}}},
        {"older than the tolerance", {{10, true}, {4, false}}},
        {"skipped keys expire as the ratchet moves on", {{2, true}, {1, true}, {20, true}, {0, false}}},
        {"the newest generation is gone once used", {{2, true}, {2, false}, {1, true}}},
        {"forward distance 1000 from a fresh ratchet", {{1000, true}}},
        {"one beyond the forward distance", {{1001, false}, {0, true}}},
        {"forward distance counts from the ratchet", {{500, true}, {1501, true}, {2503, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SecretTree tree = fresh_tree();
        for (const Step& step : c.steps)
            EXPECT_EQ(tree.key_for(1, RatchetType::application, step.generation).has_value(), step.accepted)
                << "generation " << step.generation;
    }
}

// Four leaves have indices 0 to 3, so 4 is the first one outside, for sending and receiving alike.
// The last line covers a secret one byte short of the 32 that create accepts elsewhere.
TEST(SecretTree, RefusesLeavesOutsideTheTreeAndEmptyTrees) {
    SecretTree tree = fresh_tree(4);
    EXPECT_FALSE(tree.key_for(4, RatchetType::handshake, 0));
    EXPECT_FALSE(tree.next_key(4, RatchetType::handshake));
    EXPECT_FALSE(SecretTree::create(Bytes(32, 1), 0));
    EXPECT_FALSE(SecretTree::create(Bytes(31, 1), 1));
}

TEST(SecretTree, DeletesConsumedSecrets) {
    // Has to equal the secret used in fresh_tree, or the checks that search for it would prove
    // nothing. The first search shows that the root is visible in storage before any key is
    // derived.
    const Bytes root(32, 0x5a);
    SecretTree tree = fresh_tree();
    EXPECT_TRUE(contains(stored(tree), root));

    // Jumping straight to generation 3 passes over 0, 1 and 2, whose keys are then held for late
    // messages.
    auto used = tree.key_for(0, RatchetType::application, 3);
    ASSERT_TRUE(used);
    const Bytes state = stored(tree);
    EXPECT_FALSE(contains(state, root)) << "root secret kept after its children were derived";
    EXPECT_FALSE(contains(state, used->key)) << "consumed key kept";

    // A skipped key is kept for a late message until that message uses it.
    SecretTree twin = fresh_tree();
    // The twin reveals the value of key 2 without consuming it in the tree under test, so the
    // snapshot taken earlier can be searched for it.
    auto skipped = twin.key_for(0, RatchetType::application, 2);
    ASSERT_TRUE(skipped);
    EXPECT_TRUE(contains(state, skipped->key));
    auto late = tree.key_for(0, RatchetType::application, 2);
    ASSERT_TRUE(late);
    EXPECT_FALSE(contains(stored(tree), late->key));
}

TEST(SecretTree, ContinuesWhereItWasAfterStorage) {
    SecretTree tree = fresh_tree(8);
    ASSERT_TRUE(tree.key_for(5, RatchetType::application, 4));
    ASSERT_TRUE(tree.next_key(0, RatchetType::handshake));
    const Bytes state = stored(tree);

    auto restored =
        codec::decode_all<SecretTree>(state, [](codec::Reader& in) { return SecretTree::read(in); });
    ASSERT_TRUE(restored);
    // Compared before any further key request, because key_for changes both trees.
    EXPECT_EQ(stored(*restored), state);
    // Each tuple covers another state: a skipped key held for leaf 5, a generation ahead of its
    // ratchet, the next one after a sent handshake key, and leaf 7, from which nothing has been
    // derived yet.
    for (auto [leaf, type, generation] :
         {std::tuple{5u, RatchetType::application, 2u}, std::tuple{5u, RatchetType::application, 6u},
          std::tuple{0u, RatchetType::handshake, 1u}, std::tuple{7u, RatchetType::handshake, 0u}}) {
        auto a = tree.key_for(leaf, type, generation);
        auto b = restored->key_for(leaf, type, generation);
        ASSERT_TRUE(a);
        ASSERT_TRUE(b);
        EXPECT_EQ(a->key, b->key);
    }
    EXPECT_FALSE(restored->key_for(5, RatchetType::application, 4)) << "a used key came back from storage";
}

TEST(SecretTree, RefusesDamagedStorage) {
    SecretTree tree = fresh_tree(2);
    ASSERT_TRUE(tree.key_for(1, RatchetType::application, 3));
    const Bytes state = stored(tree);
    auto read = [](ByteView bytes) {
        return codec::decode_all<SecretTree>(bytes, [](codec::Reader& in) { return SecretTree::read(in); });
    };
    for (std::size_t length = 0; length < state.size(); ++length)
        EXPECT_FALSE(read(ByteView(state).first(length))) << "truncated to " << length;
    Bytes no_leaves = state;
    // The stored form begins with the leaf count in four bytes, high byte first, here 00 00 00 02.
    // Clearing them claims an empty tree, and setting byte 3 alone to 1 claims a single leaf.
    std::fill(no_leaves.begin(), no_leaves.begin() + 4, 0);
    EXPECT_FALSE(read(no_leaves));
    Bytes one_leaf = state;
    one_leaf[3] = 1; // the started leaf 1 is now outside the tree
    EXPECT_FALSE(read(one_leaf));
}

} // namespace
} // namespace tw::mls
