// Parent hashes (RFC 9420 §7.9): computing them along a new path and verifying a tree's links.
#pragma once

#include "mls/ratchet_tree.h"
#include "util/bytes.h"
#include "util/result.h"

#include <cstdint>

namespace tw::mls {

// Hash(ParentHashInput{encryption_key, parent_hash, original_sibling_tree_hash}).
Bytes parent_hash(const ParentNode& parent, ByteView original_sibling_tree_hash);

// Sets the parent_hash of every node on the leaf's filtered direct path (the root's stays empty) and
// returns the value the leaf must carry. The path's nodes must be non-blank and have no unmerged leaves.
Bytes set_path_parent_hashes(RatchetTree& tree, std::uint32_t leaf_index);

// Every non-blank parent node is parent-hash valid with respect to one of its children (§7.9.2).
Result<void> verify_parent_hashes(const RatchetTree& tree);

} // namespace tw::mls
