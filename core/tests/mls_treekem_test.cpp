// UpdatePath creation, merge and decryption against treekem.json, and the faults a receiver must catch.
#include "crypto/primitives.h"
#include "mls/group_context.h"
#include "mls/parent_hash.h"
#include "mls/tree_hash.h"
#include "mls/tree_math.h"
#include "mls/update_path.h"
#include "mls_vector_support.h"

#include <functional>
#include <gtest/gtest.h>

namespace tw::mls {
namespace {

using test::from_hex;
using test::hex_field;

// Runs MLS path updates from the sender's and the receivers' side. load turns a vector into a tree
// and the private keys of some members; merge_update_path applies the public part of a path to a
// copy of that tree, and decrypt_update_path then recovers the secrets with a member's keys. The
// group context holds the hash of the tree after the path is applied, so the tree must be updated
// before anything is encrypted or decrypted. Trees and keys are copied for each attempt because
// these calls change them. The remaining tests damage paths, reuse keys or leave a leaf out.
struct Member {
    TreePrivateKeys keys;
    Bytes signature_seed;
    Bytes signature_public_key;
    SignatureKey signature_key() const { return {signature_seed, signature_public_key}; }
};

// One vector with its decoded tree and the members whose private keys it supplies, by leaf index.
// A leaf of the tree may have no entry in members, so look a sender up with contains before using
// at.
struct Scenario {
    nlohmann::json vector;
    RatchetTree tree;
    std::map<std::uint32_t, Member> members;

    // Pass the tree with the path already applied: its root hash goes into the context, while the
    // epoch and transcript hash come straight from the vector. With the old tree the secrets do
    // not decrypt.
    Bytes group_context(const RatchetTree& after) const {
        GroupContext context;
        context.group_id = hex_field(vector, "group_id");
        context.epoch = vector.at("epoch").get<std::uint64_t>();
        context.tree_hash = root_tree_hash(after);
        context.confirmed_transcript_hash = hex_field(vector, "confirmed_transcript_hash");
        return encode_group_context(context);
    }
    Bytes group_id() const { return hex_field(vector, "group_id"); }
};

Scenario load(const nlohmann::json& v) {
    auto tree = RatchetTree::decode(hex_field(v, "ratchet_tree"));
    // ASSERT_TRUE returns without a value, so it cannot be used in a function that returns a
    // Scenario.
    EXPECT_TRUE(tree);
    Scenario s{v, *tree, {}};
    for (const auto& leaf : v.at("leaves_private")) {
        const auto index = leaf.at("index").get<std::uint32_t>();
        Bytes signature_seed = hex_field(leaf, "signature_priv");
        // Derived from the seed instead of being read, so the two halves of the key pair belong
        // together.
        Bytes signature_public_key = *crypto::ed25519_public_key(signature_seed);
        // The seed may be moved only now that the public key has been computed from it.
        Member member{TreePrivateKeys(index, hex_field(leaf, "encryption_priv")), std::move(signature_seed),
                      std::move(signature_public_key)};
        // The member starts with its leaf key alone; these secrets add the keys of parent nodes
        // above it.
        for (const auto& entry : leaf.at("path_secrets"))
            EXPECT_TRUE(member.keys.set_from_path_secret(entry.at("node").get<std::uint32_t>(),
                                                         hex_field(entry, "path_secret")));
        s.members.emplace(index, std::move(member));
    }
    return s;
}

Result<UpdatePath> decode_path(const Bytes& encoded) {
    return codec::decode_all<UpdatePath>(encoded, [](codec::Reader& in) { return read_update_path(in); });
}

TEST(TreeKem, ProcessesVectorPaths) {
    const auto vectors = test::load_vectors("treekem.json");
    ASSERT_FALSE(vectors.empty());
    int index = 0;
    for (const auto& v : vectors) {
        SCOPED_TRACE("case " + std::to_string(index++));
        Scenario s = load(v);
        // Shows that the loaded keys fit the old tree, so a later mismatch must come from handling
        // the path.
        for (const auto& [leaf, member] : s.members)
            EXPECT_TRUE(member.keys.check_against(s.tree)) << "leaf " << leaf;

        for (const auto& entry : v.at("update_paths")) {
            const auto sender = entry.at("sender").get<std::uint32_t>();
            SCOPED_TRACE("sender " + std::to_string(sender));
            auto path = decode_path(hex_field(entry, "update_path"));
            ASSERT_TRUE(path) << path.error().message;

            // The paths of a vector are alternatives that start from the same tree, not successive
            // commits, so each is merged into a new copy.
            RatchetTree merged = s.tree;
            auto merge = merge_update_path(merged, sender, *path, s.group_id());
            ASSERT_TRUE(merge) << merge.error().message;
            // The context built next contains this hash; a wrong tree is reported here and not as
            // a decryption failure.
            EXPECT_EQ(root_tree_hash(merged), hex_field(entry, "tree_hash_after"));
            const Bytes context = s.group_context(merged);

            for (const auto& [leaf, member] : s.members) {
                // The list is indexed by leaf number and holds null where a leaf has no secret to
                // recover from this path.
                const auto& expected = entry.at("path_secrets")[leaf];
                if (expected.is_null())
                    continue;
                // Decryption updates the keys, and the next path needs the old ones.
                TreePrivateKeys keys = member.keys;
                auto decrypted = decrypt_update_path(merged, sender, *path, keys, context, {});
                ASSERT_TRUE(decrypted) << "leaf " << leaf << ": " << decrypted.error().message;
                EXPECT_EQ(decrypted->path_secret, from_hex(expected.get<std::string>())) << "leaf " << leaf;
                // The commit secret is the same for all receivers, whereas the path secret above
                // depends on where the receiver's path meets the sender's.
                EXPECT_EQ(decrypted->commit_secret, hex_field(entry, "commit_secret")) << "leaf " << leaf;
                EXPECT_TRUE(keys.check_against(merged)) << "leaf " << leaf;
            }
        }
    }
}

// Plays both sides: the sender prepares a path and encrypts it, then the other members merge and
// decrypt what was sent. No recorded result is needed, as the two sides must agree with each
// other.
TEST(TreeKem, CreatedPathsReachEveryMember) {
    const auto vectors = test::load_vectors("treekem.json");
    int index = 0;
    for (const auto& v : vectors) {
        SCOPED_TRACE("case " + std::to_string(index++));
        Scenario s = load(v);
        for (const auto& entry : v.at("update_paths")) {
            const auto sender = entry.at("sender").get<std::uint32_t>();
            // Without the sender's signature key its new leaf cannot be signed.
            if (!s.members.contains(sender))
                continue;
            SCOPED_TRACE("sender " + std::to_string(sender));
            RatchetTree committed = s.tree;
            // The old leaf is read from s.tree, not from committed, because the call rewrites
            // committed in place.
            auto prepared = prepare_update_path(committed, sender, *s.tree.leaf(sender),
                                                s.members.at(sender).signature_key(), s.group_id());
            ASSERT_TRUE(prepared) << prepared.error().message;
            EXPECT_TRUE(prepared->private_keys.check_against(committed));
            // Belongs between the two steps: preparing fixes the new tree hash, and encrypting
            // needs the context that contains it.
            const Bytes context = s.group_context(committed);
            auto path = encrypt_update_path(committed, *prepared, context, {});
            ASSERT_TRUE(path);

            // Going through the encoding means that the receivers work only with what the bytes
            // carry.
            codec::Writer wire;
            write_update_path(wire, *path);
            auto received = decode_path(wire.bytes());
            ASSERT_TRUE(received);
            RatchetTree merged = s.tree;
            ASSERT_TRUE(merge_update_path(merged, sender, *received, s.group_id()));
            // The sender's own update and a receiver's merge must end in the same tree, or their
            // next group contexts would differ.
            EXPECT_TRUE(merged == committed);
            for (const auto& [leaf, member] : s.members) {
                if (leaf == sender)
                    continue;
                TreePrivateKeys keys = member.keys;
                auto decrypted = decrypt_update_path(merged, sender, *received, keys, context, {});
                ASSERT_TRUE(decrypted) << "leaf " << leaf << ": " << decrypted.error().message;
                EXPECT_EQ(decrypted->commit_secret, prepared->commit_secret) << "leaf " << leaf;
            }
        }
    }
}

// A path from the first vector, from a sender with at least one other member holding keys, to damage.
TEST(TreeKem, RefusesDamagedPaths) {
    const auto vectors = test::load_vectors("treekem.json");
    Scenario s = load(vectors.at(0));
    const auto& entry = vectors.at(0).at("update_paths").at(0);
    const auto sender = entry.at("sender").get<std::uint32_t>();
    const UpdatePath pristine = *decode_path(hex_field(entry, "update_path"));
    // The loop does not stop at the first match, so the highest suitable leaf index is used.
    std::uint32_t receiver = 0;
    for (const auto& [leaf, member] : s.members)
        if (leaf != sender && !entry.at("path_secrets")[leaf].is_null())
            receiver = leaf;
    ASSERT_NE(receiver, sender);

    struct Case {
        const char* name;
        void (*damage)(UpdatePath& path);
        // True for damage to the public part, which the merge checks; false for damage to
        // ciphertexts, which shows only when a receiver decrypts.
        bool merge_fails;
    };
    // The parent hash covers the node keys and the leaf signature covers the parent hash, so a
    // change to a key, a node or the leaf breaks that chain during the merge.
    const Case cases[] = {
        {"node key replaced", [](UpdatePath& p) { p.nodes.back().encryption_key.back() ^= 1; }, true},
        {"node dropped", [](UpdatePath& p) { p.nodes.pop_back(); }, true},
        {"leaf parent hash changed", [](UpdatePath& p) { p.leaf_node.parent_hash.back() ^= 1; }, true},
        {"leaf signature broken", [](UpdatePath& p) { p.leaf_node.signature.back() ^= 1; }, true},
        {"ciphertext altered",
         [](UpdatePath& p) {
             // All ciphertexts are altered, so the receiver meets a bad one whichever it has to
             // open.
             for (auto& node : p.nodes)
                 for (auto& ciphertext : node.encrypted_path_secret)
                     ciphertext.ciphertext.back() ^= 1;
         },
         false},
        {"ciphertext missing",
         [](UpdatePath& p) {
             // The nodes and their public keys stay, so the merge still succeeds and the gap is
             // found only on decryption.
             for (auto& node : p.nodes)
                 node.encrypted_path_secret.clear();
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UpdatePath path = pristine;
        c.damage(path);
        RatchetTree merged = s.tree;
        auto merge = merge_update_path(merged, sender, path, s.group_id());
        EXPECT_EQ(!merge, c.merge_fails);
        if (!merge)
            continue;
        TreePrivateKeys keys = s.members.at(receiver).keys;
        EXPECT_FALSE(decrypt_update_path(merged, sender, path, keys, s.group_context(merged), {}));
    }

    // The path secrets are bound to the provisional group context.
    RatchetTree merged = s.tree;
    ASSERT_TRUE(merge_update_path(merged, sender, pristine, s.group_id()));
    TreePrivateKeys keys = s.members.at(receiver).keys;
    // Built from the tree before the merge; the tree hash is the only part that differs from the
    // right context.
    Bytes wrong_context = s.group_context(s.tree);
    EXPECT_FALSE(decrypt_update_path(merged, sender, pristine, keys, wrong_context, {}));
}

// A committer that builds its path from keys already in the tree, with correct parent hashes and a
// correctly signed leaf: only the uniqueness of encryption keys can refuse it.
TEST(TreeKem, RefusesAPathRepeatingAnEncryptionKey) {
    const auto vectors = test::load_vectors("treekem.json");
    for (const auto& v : vectors) {
        Scenario s = load(v);
        for (const auto& entry : v.at("update_paths")) {
            const auto sender = entry.at("sender").get<std::uint32_t>();
            RatchetTree prepared = s.tree;
            // A commit replaces the sender's old path, so those nodes are cleared before the new
            // keys are set.
            prepared.blank_direct_path(sender);
            // Two nodes are needed because one case copies the first key over the last; with a
            // single node that would change nothing.
            if (!s.members.contains(sender) || prepared.filtered_direct_path(sender).size() < 2)
                continue;
            const UpdatePath fresh = *decode_path(hex_field(entry, "update_path"));
            std::uint32_t other_leaf = 0;
            // Stops at the lowest occupied leaf other than the sender. There is one, since a node
            // stays in the filtered path only if its other side is not empty.
            while (other_leaf == sender || s.tree.leaf(other_leaf) == nullptr)
                ++other_leaf;

            struct Case {
                const char* name;
                // A std::function and not a plain pointer, as one of the cases captures the tree
                // and the other leaf's index.
                std::function<void(std::vector<Bytes>&)> reuse;
                bool refused;
            };
            // The case with fresh keys must be accepted; it shows that the rebuilt path is
            // otherwise valid and that the reuse alone causes the refusals.
            const Case cases[] = {
                {"fresh keys", [](std::vector<Bytes>&) {}, false},
                {"another member's leaf key",
                 [&](std::vector<Bytes>& keys) { keys.front() = s.tree.leaf(other_leaf)->encryption_key; },
                 true},
                {"one key on two path nodes", [](std::vector<Bytes>& keys) { keys.back() = keys.front(); },
                 true},
            };
            for (const Case& c : cases) {
                SCOPED_TRACE(c.name);
                std::vector<Bytes> keys;
                for (const UpdatePathNode& node : fresh.nodes)
                    keys.push_back(node.encryption_key);
                c.reuse(keys);

                RatchetTree committed = prepared;
                const auto steps = committed.filtered_direct_path(sender);
                UpdatePath path{fresh.leaf_node, {}};
                // The same key goes into the tree and the path, in filtered path order, so keys
                // needs an entry for each step. The ciphertext lists stay empty because this test
                // only merges.
                for (std::size_t i = 0; i < steps.size(); ++i) {
                    committed.set_parent(steps[i].node, ParentNode{keys[i], {}, {}});
                    path.nodes.push_back(UpdatePathNode{keys[i], {}});
                }
                // The order matters: parent hashes need all path keys in place, and the signature
                // covers the leaf's parent hash, so signing comes last.
                path.leaf_node.parent_hash = set_path_parent_hashes(committed, sender);
                ASSERT_TRUE(sign_leaf_node(path.leaf_node, s.members.at(sender).signature_key(),
                                           LeafNodeGroupContext{s.group_id(), sender}));

                RatchetTree merged = s.tree;
                auto merge = merge_update_path(merged, sender, path, s.group_id());
                // The message is read only on failure, since a successful merge has no error to
                // show.
                EXPECT_EQ(!merge, c.refused) << (merge ? "" : merge.error().message);
                if (!merge)
                    EXPECT_EQ(merge.error().message, "update path repeats an encryption key of the tree");
            }
            // One suitable sender is enough; reaching the end of the loops without one is a
            // failure.
            return;
        }
    }
    FAIL() << "no vector has a sender with a path of two nodes";
}

TEST(TreeKem, ExcludedLeavesGetNoCiphertextAndStaleKeysAreDropped) {
    const auto vectors = test::load_vectors("treekem.json");
    for (const auto& v : vectors) {
        Scenario s = load(v);
        if (s.members.size() < 3)
            continue;
        // The map is ordered by leaf index, so these are the three lowest leaves with known keys.
        auto it = s.members.begin();
        const std::uint32_t sender = it->first;
        const std::uint32_t excluded = (++it)->first;
        const std::uint32_t receiver = (++it)->first;
        RatchetTree committed = s.tree;
        auto prepared = prepare_update_path(committed, sender, *s.tree.leaf(sender),
                                            s.members.at(sender).signature_key(), s.group_id());
        ASSERT_TRUE(prepared);
        const Bytes context = s.group_context(committed);
        // The same list must go to encryption and decryption: a receiver finds its ciphertext by
        // its position among the recipients, and leaving out a leaf shifts the positions after it.
        const std::uint32_t left_out[] = {excluded};
        auto path = encrypt_update_path(committed, *prepared, context, left_out);
        ASSERT_TRUE(path);

        TreePrivateKeys excluded_keys = s.members.at(excluded).keys;
        // The excluded leaf may still read the path through a parent key it holds; with only its leaf
        // key it cannot.
        TreePrivateKeys leaf_only(excluded, Bytes(*excluded_keys.find(tree_math::leaf_to_node(excluded))));
        EXPECT_FALSE(decrypt_update_path(committed, sender, *path, leaf_only, context, left_out));

        TreePrivateKeys keys = s.members.at(receiver).keys;
        ASSERT_TRUE(decrypt_update_path(committed, sender, *path, keys, context, left_out));
        // Keys of the sender's old direct path nodes are gone; every key left matches the new tree.
        EXPECT_TRUE(keys.check_against(committed));
        return;
    }
    GTEST_SKIP() << "no vector with three members holding keys";
}

} // namespace
} // namespace tw::mls
