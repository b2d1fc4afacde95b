// The ratchet tree of a group (RFC 9420 §7): its nodes in array order, its evolution (add, update,
// remove, truncate, §7.7-7.8), resolutions and filtered direct paths, and its wire form as carried by
// the ratchet_tree extension (§12.4.3.3).
#pragma once

#include "codec/tls.h"
#include "mls/node.h"
#include "util/bytes.h"
#include "util/result.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace tw::mls {

class RatchetTree {
  public:
    // A tree holding only `leaf`, at index 0.
    explicit RatchetTree(LeafNode leaf);

    // optional<Node> ratchet_tree<V>: the nodes up to the last non-blank one, which must be a leaf.
    // Leaves and parents must sit at leaf and parent positions; the tree is padded to a full one.
    static Result<RatchetTree> read(codec::Reader& in);
    static Result<RatchetTree> decode(ByteView encoded);
    void write(codec::Writer& out) const;
    Bytes encode() const;

    // Number of leaves, a power of two (blank leaves included).
    std::uint32_t leaf_count() const { return (static_cast<std::uint32_t>(nodes_.size()) + 1) / 2; }
    std::uint32_t node_count() const { return static_cast<std::uint32_t>(nodes_.size()); }
    std::uint32_t root() const;

    const std::optional<Node>& node(std::uint32_t index) const { return nodes_[index]; }
    bool is_blank(std::uint32_t index) const { return !nodes_[index].has_value(); }
    // The leaf or parent at an index, or null when the node is blank or outside the tree.
    const LeafNode* leaf(std::uint32_t leaf_index) const;
    const ParentNode* parent(std::uint32_t node_index) const;

    void set_leaf(std::uint32_t leaf_index, LeafNode leaf);
    void set_parent(std::uint32_t node_index, ParentNode parent);
    void blank(std::uint32_t node_index);
    void blank_direct_path(std::uint32_t leaf_index);

    // Add (§7.7): the leftmost blank leaf, or a new one after doubling the tree; the new leaf is
    // listed as unmerged in every non-blank parent above it. Returns its leaf index.
    std::uint32_t add_leaf(LeafNode leaf);
    // Update: replaces the leaf and blanks its direct path.
    void update_leaf(std::uint32_t leaf_index, LeafNode leaf);
    // Remove: blanks the leaf and its direct path, then truncates.
    void remove_leaf(std::uint32_t leaf_index);
    // Halves the tree while its right half is blank (never below one leaf).
    void truncate();

    // Resolution (§4.1.1): the non-blank nodes covering the subtree, with unmerged leaves of parents.
    std::vector<std::uint32_t> resolution(std::uint32_t node_index) const;
    // The direct path of a leaf without the nodes whose copath child has an empty resolution, each with
    // the copath child below it.
    struct PathStep {
        std::uint32_t node = 0;
        std::uint32_t copath_child = 0;
    };
    std::vector<PathStep> filtered_direct_path(std::uint32_t leaf_index) const;

    // Leaf indices of the non-blank leaves.
    std::vector<std::uint32_t> occupied_leaves() const;

    // The tree hash of a node as tree_hash.h last computed it, or null. Every change to a node drops
    // the hashes of the node and its ancestors, so that a commit hashes each unchanged subtree once.
    const Bytes* known_hash(std::uint32_t node_index) const;
    void keep_hash(std::uint32_t node_index, Bytes hash) const;

    bool operator==(const RatchetTree& other) const { return nodes_ == other.nodes_; }

  private:
    RatchetTree() = default;
    // Sizes the hashes to the nodes; to be called whenever the node count changes.
    void fit_hashes();
    void changed(std::uint32_t node_index);

    std::vector<std::optional<Node>> nodes_;
    mutable std::vector<Bytes> hashes_; // empty: not known
};

} // namespace tw::mls
