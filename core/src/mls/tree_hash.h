// Tree hashes (RFC 9420 §7.8).
#pragma once

#include "mls/ratchet_tree.h"
#include "util/bytes.h"

#include <cstdint>
#include <span>
#include <vector>

namespace tw::mls {

// Hash of the subtree rooted at `node_index`.
Bytes tree_hash(const RatchetTree& tree, std::uint32_t node_index);
// Hash of the whole tree, as recorded in the group context.
Bytes root_tree_hash(const RatchetTree& tree);
// Hash of every node, indexed by node.
std::vector<Bytes> all_tree_hashes(const RatchetTree& tree);
// Hash of a subtree as if the leaves `excluded` were blank and listed in no unmerged_leaves: the
// "original sibling tree hash" of the parent hash.
Bytes tree_hash_without(const RatchetTree& tree, std::uint32_t node_index,
                        std::span<const std::uint32_t> excluded);

} // namespace tw::mls
