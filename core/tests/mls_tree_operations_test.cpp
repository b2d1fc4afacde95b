// Tree evolution and tree hashes against tree-operations.json, and the ratchet tree codec.
#include "mls/proposal.h"
#include "mls/ratchet_tree.h"
#include "mls/tree_hash.h"
#include "mls_vector_support.h"

#include <gtest/gtest.h>

namespace tw::mls {
namespace {

using test::hex_field;

// Applies one proposal at a time to a decoded ratchet tree and compares its encoding and root hash
// before and after with vectors. This type merges several lambdas into one visitor, so each
// proposal type is sent to its own tree change. The other tests feed the decoder malformed lists
// and follow a small tree by hand as it grows, reuses blanks and shrinks. They borrow a leaf from
// the first vector, because a tree needs a real leaf node to start from.
template <class... F> struct Overload : F... { using F::operator()...; };
// Lets the template arguments be deduced from the lambdas in the braces, whose types cannot be
// written out.
template <class... F> Overload(F...) -> Overload<F...>;

TEST(TreeOperations, MatchesVectors) {
    const auto vectors = test::load_vectors("tree-operations.json");
    ASSERT_FALSE(vectors.empty());
    int index = 0;
    for (const auto& v : vectors) {
        SCOPED_TRACE("case " + std::to_string(index++));
        auto tree = RatchetTree::decode(hex_field(v, "tree_before"));
        ASSERT_TRUE(tree) << tree.error().message;
        EXPECT_EQ(tree->encode(), hex_field(v, "tree_before"));
        EXPECT_EQ(root_tree_hash(*tree), hex_field(v, "tree_hash_before"));

        auto proposal = decode_proposal(hex_field(v, "proposal"));
        ASSERT_TRUE(proposal) << proposal.error().message;
        // Needed only for updates, which replace the leaf of the member proposing them. A removal
        // carries its own target, and an add is placed by the tree.
        const auto sender = v.at("proposal_sender").get<std::uint32_t>();
        // The generic lambda is chosen only when none of the three typed ones fits. FAIL returns
        // from that lambda alone, so the comparisons below still run.
        std::visit(Overload{
                       [&](const AddProposal& p) { tree->add_leaf(p.key_package.leaf_node); },
                       [&](const UpdateProposal& p) { tree->update_leaf(sender, p.leaf_node); },
                       [&](const RemoveProposal& p) { tree->remove_leaf(p.removed); },
                       [&](const auto&) { FAIL() << "unexpected proposal type"; },
                   },
                   *proposal);
        EXPECT_EQ(tree->encode(), hex_field(v, "tree_after"));
        EXPECT_EQ(root_tree_hash(*tree), hex_field(v, "tree_hash_after"));
    }
}

TEST(RatchetTreeCodec, RefusesMalformedTrees) {
    const auto vectors = test::load_vectors("tree-operations.json");
    const Bytes good = hex_field(vectors.at(0), "tree_before");
    // Shows that the unmodified bytes decode, so refusals of the extended and shortened copies
    // come from the damage.
    ASSERT_TRUE(RatchetTree::decode(good));

    Bytes trailing = good;
    trailing.push_back(0);
    Bytes truncated(good.begin(), good.end() - 1);
    struct Case {
        const char* name;
        Bytes encoded;
    };
    // The first byte of the handwritten entries is the length of the list in bytes, and it matches
    // what follows. Decoding thus gets past the length and has to reject the nodes themselves.
    const Case cases[] = {
        {"empty list", {0x00}},
        {"only a blank", {0x01, 0x00}},
        {"bad presence byte", {0x01, 0x02}},
        {"parent at a leaf position", {0x04, 0x01, 0x02, 0x00, 0x00}}, // empty key, hash, unmerged list
        {"unknown node type", {0x02, 0x01, 0x07}},
        // A blank leaf, then a parent (empty key, 3-byte hash, no unmerged leaves) as the last node.
        {"ends in a parent", {0x09, 0x00, 0x01, 0x02, 0x00, 0x03, 0x00, 0x00, 0x00, 0x00}},
        {"trailing bytes", trailing},
        {"truncated", truncated},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(RatchetTree::decode(c.encoded));
    }
}

TEST(RatchetTree, AddFillsBlanksThenGrowsAndRemoveTruncates) {
    const auto vectors = test::load_vectors("tree-operations.json");
    auto source = RatchetTree::decode(hex_field(vectors.at(0), "tree_before"));
    ASSERT_TRUE(source);
    const LeafNode leaf = *source->leaf(source->occupied_leaves().front());

    // A single leaf to begin with. Adding leaf 1 makes two, and adding leaf 2 doubles the width to
    // four, with leaf 3 still blank.
    RatchetTree tree(leaf);
    EXPECT_EQ(tree.leaf_count(), 1u);
    EXPECT_EQ(tree.add_leaf(leaf), 1u);
    EXPECT_EQ(tree.add_leaf(leaf), 2u);
    EXPECT_EQ(tree.leaf_count(), 4u);
    // A parent above leaf 3 lists it as unmerged when it is added.
    tree.set_parent(5, ParentNode{{1}, {}, {}});
    EXPECT_EQ(tree.add_leaf(leaf), 3u);
    // Node 5 sits above leaves 2 and 3. Its resolution is the node itself plus node 6, the
    // position of leaf 3, because an unmerged leaf does not know the parent's key.
    EXPECT_EQ(tree.parent(5)->unmerged_leaves, (std::vector<std::uint32_t>{3}));
    EXPECT_EQ(tree.resolution(5), (std::vector<std::uint32_t>{5, 6}));

    tree.remove_leaf(1);
    EXPECT_TRUE(tree.is_blank(2));
    // Leaf 1 is node 2, now blank, and parent 1 is blank too, so its resolution falls back to the
    // one occupied child, node 0.
    EXPECT_EQ(tree.resolution(1), (std::vector<std::uint32_t>{0}));
    EXPECT_EQ(tree.add_leaf(leaf), 1u); // the leftmost blank leaf is reused

    // With leaves 3 and 2 both gone the right half is blank, so the width halves from four to two;
    // removing leaf 1 halves it again.
    tree.remove_leaf(3);
    tree.remove_leaf(2);
    EXPECT_EQ(tree.leaf_count(), 2u);
    tree.remove_leaf(1);
    EXPECT_EQ(tree.leaf_count(), 1u);
    // Equal encodings show that no trailing blanks or old parents, such as the one set at node 5,
    // are left behind.
    EXPECT_EQ(tree.encode(), RatchetTree(leaf).encode());
}

TEST(RatchetTree, LeafAndParentOutsideTheTreeAreNull) {
    const auto vectors = test::load_vectors("tree-operations.json");
    auto source = RatchetTree::decode(hex_field(vectors.at(0), "tree_before"));
    ASSERT_TRUE(source);
    RatchetTree tree(*source->leaf(source->occupied_leaves().front()));
    tree.add_leaf(*tree.leaf(0));
    ASSERT_NE(tree.leaf(0), nullptr);
    ASSERT_NE(tree.leaf(1), nullptr);
    // Indices whose node index wraps onto an occupied leaf must not alias it.
    for (std::uint32_t index : {2u, 0x80000000u, 0x80000001u, 0xffffffffu}) {
        SCOPED_TRACE(index);
        // Leaf i sits at node 2i, so in 32 bits 0x80000000 doubles to 0 and 0x80000001 to 2, both
        // occupied here. The range must be checked before doubling. Index 2 is the first leaf past
        // the end.
        EXPECT_EQ(tree.leaf(index), nullptr);
        // Here the index is a node index, so 2 lies inside this three-node tree but is a leaf
        // position and therefore gives null.
        EXPECT_EQ(tree.parent(index), nullptr);
    }
}

} // namespace
} // namespace tw::mls
