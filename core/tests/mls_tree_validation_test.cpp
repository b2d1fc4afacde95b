// Resolutions, tree hashes, parent hashes and leaf signatures against tree-validation.json, and the
// faults tree validation must catch.
#include "mls/parent_hash.h"
#include "mls/ratchet_tree.h"
#include "mls/tree_hash.h"
#include "mls/tree_math.h"
#include "mls/tree_validation.h"
#include "mls_vector_support.h"

#include <gtest/gtest.h>

namespace tw::mls {
namespace {

using test::hex_field;

// Checks tree hashes, resolutions and validation in two ways: against recorded vectors, then
// against trees made wrong on purpose. The vector test decodes each tree, compares what is
// computed at each node and expects validate_tree to accept the whole. The damage test copies one
// accepted tree per case and changes one thing, so a refusal can be put down to that change. The
// last two tests build small trees by hand, to reach one structural rule by its message and to try
// added leaves against a member with validate_leaves_fit.
TEST(TreeValidation, MatchesVectors) {
    const auto vectors = test::load_vectors("tree-validation.json");
    ASSERT_FALSE(vectors.empty());
    int index = 0;
    for (const auto& v : vectors) {
        SCOPED_TRACE("case " + std::to_string(index++));
        auto tree = RatchetTree::decode(hex_field(v, "tree"));
        ASSERT_TRUE(tree) << tree.error().message;
        const auto& resolutions = v.at("resolutions");
        const auto& hashes = v.at("tree_hashes");
        // Must hold before the loop, which indexes the recorded lists by node number.
        ASSERT_EQ(resolutions.size(), tree->node_count());
        const std::vector<Bytes> all = all_tree_hashes(*tree);
        for (std::uint32_t i = 0; i < tree->node_count(); ++i) {
            // Vectors compare in order, so the resolution must list its nodes in the recorded
            // order and not just hold the same ones.
            EXPECT_EQ(tree->resolution(i), resolutions[i].get<std::vector<std::uint32_t>>()) << "node " << i;
            EXPECT_EQ(all[i], test::from_hex(hashes[i].get<std::string>())) << "node " << i;
            // The hash computed for one node alone must agree with the one from the pass over the
            // whole tree.
            EXPECT_EQ(tree_hash(*tree, i), all[i]);
        }
        EXPECT_TRUE(verify_parent_hashes(*tree));
        auto valid = validate_tree(*tree, hex_field(v, "group_id"));
        EXPECT_TRUE(valid) << valid.error().message;
    }
}

// The tree of the vectors with unmerged leaves at several levels, and a parent node of it that
// lists some, to damage in the cases below.
struct Damage {
    const char* name;
    // A plain function pointer, so the lambdas below cannot capture and must find what they damage
    // in the tree they are given.
    void (*apply)(RatchetTree& tree);
};

RatchetTree vector_tree(std::size_t index) {
    const auto vectors = test::load_vectors("tree-validation.json");
    return *RatchetTree::decode(hex_field(vectors.at(index), "tree"));
}

// Parent nodes have odd numbers and leaves even ones, so the search steps 1, 3, 5 and skips blank
// parents. It goes by node number, not by level. The result 0 means none was found; it cannot be
// mistaken for a parent, since node 0 is a leaf.
std::uint32_t first_parent_with_unmerged(const RatchetTree& tree) {
    for (std::uint32_t i = 1; i < tree.node_count(); i += 2)
        if (const ParentNode* p = tree.parent(i); p && !p->unmerged_leaves.empty())
            return i;
    return 0;
}

TEST(TreeValidation, RefusesDamagedTrees) {
    const auto vectors = test::load_vectors("tree-validation.json");
    // Must come from the same vector as the tree, the last one, because leaf signatures can cover
    // the group id.
    const Bytes group_id = hex_field(vectors.back(), "group_id");
    const RatchetTree pristine = vector_tree(vectors.size() - 1);
    // Without this check a tree that was refused from the start would make each damage case pass
    // for the wrong reason.
    ASSERT_TRUE(validate_tree(pristine, group_id));
    // Two of the cases edit the last entry of that parent's list, which is undefined on an empty
    // list.
    ASSERT_NE(first_parent_with_unmerged(pristine), 0u);

    const Damage cases[] = {
        {"parent encryption key changed",
         [](RatchetTree& t) {
             // The node is copied, changed and written back with set_parent. The root must not be
             // blank here.
             ParentNode p = *t.parent(t.root());
             // Flipping one bit changes the key but keeps its length, so the tree keeps its form
             // and only its content is wrong.
             p.encryption_key.back() ^= 1;
             t.set_parent(t.root(), p);
         }},
        {"leaf signature broken",
         [](RatchetTree& t) {
             LeafNode leaf = *t.leaf(0);
             leaf.signature.back() ^= 1;
             t.set_leaf(0, leaf);
         }},
        {"unmerged leaf dropped from its parent",
         [](RatchetTree& t) {
             std::uint32_t i = first_parent_with_unmerged(t);
             ParentNode p = *t.parent(i);
             p.unmerged_leaves.pop_back();
             t.set_parent(i, p);
         }},
        {"unmerged leaf listed twice",
         [](RatchetTree& t) {
             std::uint32_t i = first_parent_with_unmerged(t);
             ParentNode p = *t.parent(i);
             // A list such as [2] becomes [2, 2], which is no longer strictly increasing.
             p.unmerged_leaves.push_back(p.unmerged_leaves.back());
             t.set_parent(i, p);
         }},
        {"unmerged leaf outside the parent's subtree",
         [](RatchetTree& t) {
             ParentNode p = *t.parent(1);
             // Node 1 covers leaves 0 and 1 only, so the last leaf lies outside it in a tree with
             // more than two leaves.
             p.unmerged_leaves.push_back(t.leaf_count() - 1);
             t.set_parent(1, p);
         }},
        {"encryption key of a leaf reused by another",
         [](RatchetTree& t) {
             LeafNode leaf = *t.leaf(1);
             leaf.encryption_key = t.leaf(0)->encryption_key;
             t.set_leaf(1, leaf);
         }},
    };
    for (const Damage& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy per case keeps one damage from hiding the next.
        RatchetTree tree = pristine;
        c.apply(tree);
        // Only the refusal is checked, not its message, as one edit can break several rules: a
        // copied leaf key is both a duplicate and outside what the leaf signed.
        EXPECT_FALSE(validate_tree(tree, group_id));
    }
    // Leaves of source update or commit are signed for their group.
    Bytes other_group = group_id;
    other_group.push_back(0);
    EXPECT_FALSE(validate_tree(pristine, other_group));
}

TEST(TreeValidation, UnmergedLeafMustBeListedAtEveryIntermediateNode) {
    // Four leaves; leaf 2 is listed as unmerged at the root (3) but not at the non-blank node 5 between
    // them. Structure is checked before hashes, so the error names the rule.
    const LeafNode leaf = *vector_tree(0).leaf(0);
    RatchetTree tree(leaf);
    for (std::uint8_t i = 1; i <= 3; ++i) {
        LeafNode other = leaf;
        // XOR with 1, 2 and 3 gives the added leaves keys that differ from the first leaf's and
        // from each other's, so no duplicate key gets in the way of the rule under test.
        other.encryption_key.back() ^= i;
        other.signature_key.back() ^= i;
        tree.add_leaf(other);
    }
    // The first field is the encryption key and the last the unmerged leaves. Leaf 2 is node 4,
    // whose path to the root runs through node 5 and then node 3.
    tree.set_parent(3, ParentNode{{1}, {}, {2}});
    tree.set_parent(5, ParentNode{{2}, {}, {}});
    auto result = validate_tree(tree, {});
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().message, "unmerged leaf missing from an intermediate node");

    // Listed at both levels, the structure passes and only the (synthetic) hashes fail.
    tree.set_parent(5, ParentNode{{2}, {}, {2}});
    result = validate_tree(tree, {});
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().message, "parent hash does not verify");
}

// Leaves of key packages a commit adds, checked against the members and each other in one pass.
LeafNode leaf_with(std::uint8_t encryption_key, std::uint8_t signature_key, std::uint16_t credential_type,
                   std::vector<std::uint16_t> listed) {
    // The keys are one byte long since only their equality matters here. The leaf is never signed,
    // so it suits the fit check but not validate_tree.
    LeafNode leaf;
    leaf.encryption_key = {encryption_key};
    leaf.signature_key = {signature_key};
    leaf.credential.type = credential_type;
    leaf.capabilities.credentials = std::move(listed);
    return leaf;
}

TEST(TreeValidation, AddedLeavesFitTheMembersAndEachOther) {
    constexpr std::uint16_t kX509 = 2;
    struct Case {
        const char* name;
        // Credential types the one existing member lists as supported; its own credential is
        // always basic.
        std::vector<std::uint16_t> member_lists;
        std::vector<LeafNode> adds;
        const char* error; // null: the leaves fit
    };
    // Keys outside 1 and 2 are new to the group, so the credential cases fail on types alone. In
    // the last case the member lists both types, but the second add lists only basic while the
    // first add uses kX509.
    const std::vector<Case> cases = {
        {"fresh keys, one type",
         {kBasicCredential},
         {leaf_with(3, 4, kBasicCredential, {kBasicCredential})},
         nullptr},
        {"a type listed twice counts once",
         {kBasicCredential, kBasicCredential},
         {leaf_with(3, 4, kBasicCredential, {kBasicCredential})},
         nullptr},
        {"a member's signature key",
         {kBasicCredential},
         {leaf_with(3, 2, kBasicCredential, {kBasicCredential})},
         "signature key already in the group"},
        {"a member's encryption key",
         {kBasicCredential},
         {leaf_with(1, 4, kBasicCredential, {kBasicCredential})},
         "encryption key already in the group"},
        {"two adds with one encryption key",
         {kBasicCredential},
         {leaf_with(5, 6, kBasicCredential, {kBasicCredential}),
          leaf_with(5, 7, kBasicCredential, {kBasicCredential})},
         "encryption key already in the group"},
        {"a type the member does not list",
         {kBasicCredential},
         {leaf_with(3, 4, kX509, {kBasicCredential, kX509})},
         "credential type not supported by every member"},
        {"not listing the member's type",
         {kBasicCredential},
         {leaf_with(3, 4, kBasicCredential, {kX509})},
         "credential type not supported by every member"},
        {"not listing another add's type",
         {kBasicCredential, kX509},
         {leaf_with(5, 6, kX509, {kBasicCredential, kX509}),
          leaf_with(7, 8, kBasicCredential, {kBasicCredential})},
         "credential type not supported by every member"},
    };
    for (const Case& c : cases) {
        // The member holds encryption key 1 and signature key 2, which is what the adds (1, 4) and
        // (3, 2) collide with.
        RatchetTree tree(leaf_with(1, 2, kBasicCredential, c.member_lists));
        std::vector<std::uint32_t> added;
        // The adds all enter the tree before the single check, so they are compared with each
        // other as well as with the member.
        for (const LeafNode& leaf : c.adds)
            added.push_back(tree.add_leaf(leaf));
        auto fits = validate_leaves_fit(tree, added);
        if (c.error == nullptr) {
            EXPECT_TRUE(fits) << c.name << ": " << fits.error().message;
        } else {
            ASSERT_FALSE(fits) << c.name;
            EXPECT_EQ(fits.error().message, c.error) << c.name;
        }
    }
}

} // namespace
} // namespace tw::mls
