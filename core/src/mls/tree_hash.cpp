#include "mls/tree_hash.h"

#include "crypto/primitives.h"
#include "mls/tree_math.h"

#include <algorithm>

namespace tw::mls {
namespace {

bool contains(std::span<const std::uint32_t> values, std::uint32_t value) {
    return std::find(values.begin(), values.end(), value) != values.end();
}

Bytes leaf_hash(const RatchetTree& tree, std::uint32_t node_index, std::span<const std::uint32_t> excluded) {
    std::uint32_t leaf_index = tree_math::node_to_leaf(node_index);
    const LeafNode* leaf = contains(excluded, leaf_index) ? nullptr : tree.leaf(leaf_index);
    codec::Writer out;
    out.u8(static_cast<std::uint8_t>(NodeType::leaf));
    out.u32(leaf_index);
    out.optional(leaf != nullptr, [&](codec::Writer& w) { write_leaf_node(w, *leaf); });
    return crypto::sha256(out.bytes());
}

Bytes parent_hash_input(const ParentNode* parent, std::span<const std::uint32_t> excluded, ByteView left_hash,
                        ByteView right_hash) {
    codec::Writer out;
    out.u8(static_cast<std::uint8_t>(NodeType::parent));
    out.optional(parent != nullptr, [&](codec::Writer& w) {
        if (excluded.empty()) {
            write_parent_node(w, *parent);
            return;
        }
        ParentNode kept = *parent;
        std::erase_if(kept.unmerged_leaves, [&](std::uint32_t leaf) { return contains(excluded, leaf); });
        write_parent_node(w, kept);
    });
    out.opaque(left_hash);
    out.opaque(right_hash);
    return crypto::sha256(out.bytes());
}

Bytes hash_into(const RatchetTree& tree, std::uint32_t node_index, std::span<const std::uint32_t> excluded,
                std::vector<Bytes>* all) {
    // The tree keeps the hashes of the tree as it is, not of one with leaves left out; and a caller
    // asking for every hash needs the whole walk.
    const bool as_is = excluded.empty();
    if (as_is && all == nullptr)
        if (const Bytes* known = tree.known_hash(node_index))
            return *known;
    Bytes hash;
    if (tree_math::is_leaf(node_index)) {
        hash = leaf_hash(tree, node_index, excluded);
    } else {
        Bytes left = hash_into(tree, tree_math::left(node_index), excluded, all);
        Bytes right = hash_into(tree, tree_math::right(node_index), excluded, all);
        hash = parent_hash_input(tree.parent(node_index), excluded, left, right);
    }
    if (all != nullptr)
        (*all)[node_index] = hash;
    if (as_is)
        tree.keep_hash(node_index, hash);
    return hash;
}

} // namespace

Bytes tree_hash(const RatchetTree& tree, std::uint32_t node_index) {
    return hash_into(tree, node_index, {}, nullptr);
}

Bytes root_tree_hash(const RatchetTree& tree) {
    return tree_hash(tree, tree.root());
}

std::vector<Bytes> all_tree_hashes(const RatchetTree& tree) {
    std::vector<Bytes> all(tree.node_count());
    hash_into(tree, tree.root(), {}, &all);
    return all;
}

Bytes tree_hash_without(const RatchetTree& tree, std::uint32_t node_index,
                        std::span<const std::uint32_t> excluded) {
    return hash_into(tree, node_index, excluded, nullptr);
}

} // namespace tw::mls
