/*
 * Links each parent node to a node below it by hash, so that a tree shows which nodes were set
 * together. set_path_parent_hashes writes the links from the top down after a new path is in
 * place. verify_parent_hashes rebuilds each expected value with parent_hash and looks for a node
 * below that claims it.
 */
#include "mls/parent_hash.h"

#include "crypto/primitives.h"
#include "mls/tree_hash.h"
#include "mls/tree_math.h"

#include <algorithm>
#include <optional>

namespace tw::mls {
namespace {

// The parent hash a node claims: a parent's field, or a leaf's when it was made by a commit.
std::optional<ByteView> claimed_parent_hash(const RatchetTree& tree, std::uint32_t node_index) {
    const Node& node = *tree.node(node_index);
    if (const auto* parent = std::get_if<ParentNode>(&node))
        return ByteView(parent->parent_hash);
    const auto& leaf = std::get<LeafNode>(node);
    // A leaf from any other source makes no claim, and nullopt makes the caller pass over it as a
    // candidate.
    if (leaf.source != LeafNodeSource::commit)
        return std::nullopt;
    return ByteView(leaf.parent_hash);
}

// Looks in the child's resolution for one node that claims the expected hash, while the rest of
// that resolution is exactly the parent's unmerged leaves below the child. With resolution {1, 2}
// and leaf 1 (node 2) unmerged at the parent, node 1 can be the link because {2} remains on both
// sides.
bool valid_with_respect_to(const RatchetTree& tree, const ParentNode& parent, std::uint32_t child,
                           std::uint32_t sibling) {
    // Leaves added since the parent was set are left out of the sibling's hash, which gives the
    // value the parent was hashed with.
    Bytes expected = parent_hash(parent, tree_hash_without(tree, sibling, parent.unmerged_leaves));
    std::vector<std::uint32_t> unmerged_below;
    for (std::uint32_t leaf : parent.unmerged_leaves)
        if (tree_math::in_subtree(tree_math::leaf_to_node(leaf), child))
            unmerged_below.push_back(tree_math::leaf_to_node(leaf));
    // Both lists are sorted so that the comparison below ignores the order in which leaves were
    // added.
    std::sort(unmerged_below.begin(), unmerged_below.end());

    std::vector<std::uint32_t> resolution = tree.resolution(child);
    for (std::uint32_t candidate : resolution) {
        auto claimed = claimed_parent_hash(tree, candidate);
        if (!claimed || !std::equal(claimed->begin(), claimed->end(), expected.begin(), expected.end()))
            continue;
        std::vector<std::uint32_t> rest;
        for (std::uint32_t other : resolution)
            if (other != candidate)
                rest.push_back(other);
        std::sort(rest.begin(), rest.end());
        if (rest == unmerged_below)
            return true;
    }
    return false;
}

} // namespace

Bytes parent_hash(const ParentNode& parent, ByteView original_sibling_tree_hash) {
    codec::Writer out;
    out.opaque(parent.encryption_key);
    out.opaque(parent.parent_hash);
    out.opaque(original_sibling_tree_hash);
    return crypto::sha256(out.bytes());
}

Bytes set_path_parent_hashes(RatchetTree& tree, std::uint32_t leaf_index) {
    std::vector<RatchetTree::PathStep> path = tree.filtered_direct_path(leaf_index);
    Bytes above; // the parent hash the next node down must carry
    // The path runs from leaf to root, so it is walked backwards: each node's hash covers its own
    // parent_hash, which must be filled in first.
    for (std::size_t i = path.size(); i-- > 0;) {
        ParentNode node = *tree.parent(path[i].node);
        node.parent_hash = above;
        above = parent_hash(node, tree_hash(tree, path[i].copath_child));
        tree.set_parent(path[i].node, std::move(node));
    }
    return above;
}

Result<void> verify_parent_hashes(const RatchetTree& tree) {
    // Parent nodes sit at odd indices, so leaves are never visited.
    for (std::uint32_t index = 1; index < tree.node_count(); index += 2) {
        const ParentNode* parent = tree.parent(index);
        if (parent == nullptr)
            continue;
        std::uint32_t left = tree_math::left(index);
        std::uint32_t right = tree_math::right(index);
        // Either child may be the one on the path that last set this parent, so both directions
        // are tried.
        if (!valid_with_respect_to(tree, *parent, left, right) &&
            !valid_with_respect_to(tree, *parent, right, left))
            return fail("parent hash does not verify");
    }
    return {};
}

} // namespace tw::mls
