// Array-based binary tree arithmetic of RFC 9420 §4.1 and appendix C: leaves at even node indices,
// a tree of n leaves (n a power of two) spans 2n - 1 nodes.
#pragma once

#include <cstdint>
#include <vector>

namespace tw::mls::tree_math {

// Level of a node: 0 for leaves, k for a parent whose index ends in k one bits.
std::uint32_t level(std::uint32_t node);
// Number of nodes of a tree with `leaves` leaves.
std::uint32_t node_width(std::uint32_t leaves);
std::uint32_t root(std::uint32_t leaves);

inline constexpr std::uint32_t leaf_to_node(std::uint32_t leaf) {
    return 2 * leaf;
}
inline constexpr std::uint32_t node_to_leaf(std::uint32_t node) {
    return node / 2;
}
inline constexpr bool is_leaf(std::uint32_t node) {
    return node % 2 == 0;
}

// Children of a parent node; callers never pass a leaf.
std::uint32_t left(std::uint32_t node);
std::uint32_t right(std::uint32_t node);
// Parent and sibling in a tree of `leaves` leaves; callers never pass the root.
std::uint32_t parent(std::uint32_t node, std::uint32_t leaves);
std::uint32_t sibling(std::uint32_t node, std::uint32_t leaves);

// Ancestors of a node from its parent up to the root.
std::vector<std::uint32_t> direct_path(std::uint32_t node, std::uint32_t leaves);
// Siblings of the node and of each ancestor below the root.
std::vector<std::uint32_t> copath(std::uint32_t node, std::uint32_t leaves);

// True when `descendant` lies in the subtree rooted at `ancestor` (or is it).
bool in_subtree(std::uint32_t descendant, std::uint32_t ancestor);
// Lowest common ancestor of two nodes.
std::uint32_t common_ancestor(std::uint32_t a, std::uint32_t b);

} // namespace tw::mls::tree_math
