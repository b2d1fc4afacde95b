// Array tree arithmetic against tree-math.json, and the path helpers built on it.
#include "mls/tree_math.h"
#include "mls_vector_support.h"

#include <gtest/gtest.h>

namespace tw::mls::tree_math {
namespace {

// Compares the index arithmetic of the array tree with vectors, node by node, then checks paths,
// ancestors and subtree tests on small trees worked out by hand. Leaves sit at even indices and
// parents at odd ones, so leaf 2 is node 4. A relation that does not exist is null in the vectors,
// and this helper turns that into nullopt so both sides compare directly.
std::optional<std::uint32_t> optional_index(const nlohmann::json& value) {
    if (value.is_null())
        return std::nullopt;
    return value.get<std::uint32_t>();
}

TEST(TreeMath, MatchesVectors) {
    const auto vectors = test::load_vectors("tree-math.json");
    ASSERT_FALSE(vectors.empty());
    for (const auto& v : vectors) {
        const auto leaves = v.at("n_leaves").get<std::uint32_t>();
        SCOPED_TRACE("n_leaves " + std::to_string(leaves));
        const std::uint32_t width = node_width(leaves);
        EXPECT_EQ(width, v.at("n_nodes").get<std::uint32_t>());
        EXPECT_EQ(root(leaves), v.at("root").get<std::uint32_t>());
        for (std::uint32_t x = 0; x < width; ++x) {
            SCOPED_TRACE("node " + std::to_string(x));
            // Start out empty and are filled only where the relation exists: a leaf has no
            // children and the root has neither parent nor sibling. The helpers are not called for
            // those cases.
            std::optional<std::uint32_t> l, r, p, s;
            if (!is_leaf(x)) {
                l = left(x);
                r = right(x);
            }
            if (x != root(leaves)) {
                p = parent(x, leaves);
                s = sibling(x, leaves);
            }
            EXPECT_EQ(l, optional_index(v.at("left")[x]));
            EXPECT_EQ(r, optional_index(v.at("right")[x]));
            EXPECT_EQ(p, optional_index(v.at("parent")[x]));
            EXPECT_EQ(s, optional_index(v.at("sibling")[x]));
        }
    }
}

TEST(TreeMath, PathsAndAncestors) {
    // Eight leaves: root 7; leaf 2 (node 4) has direct path 5, 3, 7 and copath 6, 1, 11.
    EXPECT_EQ(direct_path(4, 8), (std::vector<std::uint32_t>{5, 3, 7}));
    EXPECT_EQ(copath(4, 8), (std::vector<std::uint32_t>{6, 1, 11}));
    // With one leaf, node 0 is itself the root, so nothing lies above it.
    EXPECT_TRUE(direct_path(0, 1).empty());
    struct Case {
        std::uint32_t a, b, ancestor;
    };
    // Values are node indices. Nodes 4 and 14 lie on either side of root 7. A node counts as its
    // own ancestor, so 3 and 1 give 3, and 6 with itself gives 6.
    for (const Case& c :
         {Case{0, 2, 1}, Case{0, 4, 3}, Case{4, 14, 7}, Case{3, 1, 3}, Case{6, 6, 6}, Case{9, 13, 11}}) {
        SCOPED_TRACE(std::to_string(c.a) + "," + std::to_string(c.b));
        EXPECT_EQ(common_ancestor(c.a, c.b), c.ancestor);
        EXPECT_EQ(common_ancestor(c.b, c.a), c.ancestor);
        EXPECT_TRUE(in_subtree(c.a, c.ancestor));
        EXPECT_TRUE(in_subtree(c.b, c.ancestor));
    }
    // A subtree covers a run of indices: node 3 spans 0 to 6, node 5 spans 4 to 6 and node 7 spans
    // 0 to 14. So 7 lies just outside the first, 8 outside the second, and 14 is the last inside
    // the third.
    EXPECT_FALSE(in_subtree(7, 3));
    EXPECT_FALSE(in_subtree(8, 5));
    EXPECT_TRUE(in_subtree(14, 7));
}

} // namespace
} // namespace tw::mls::tree_math
