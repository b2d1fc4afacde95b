// Validation of leaves entering a tree (RFC 9420 §7.3) and of a whole tree a member is given
// (§7.9.2, §12.4.3.1).
#pragma once

#include "mls/ratchet_tree.h"
#include "util/bytes.h"
#include "util/result.h"

#include <cstdint>
#include <span>

namespace tw::mls {

// The leaf at `leaf_index`: its signature (bound to the group and position unless its source is
// key_package), its own capabilities, credential types supported both ways with every other member,
// and encryption and signature keys used by no other node.
Result<void> validate_leaf(const RatchetTree& tree, std::uint32_t leaf_index, ByteView group_id);
// The part of validate_leaf that depends on the tree, for leaves of key packages that have already
// passed validate_key_package (which verified their signatures and capabilities), all in one pass.
Result<void> validate_leaves_fit(const RatchetTree& tree, std::span<const std::uint32_t> leaf_indices);

// A tree from a Welcome or a GroupInfo: every leaf valid, parent hashes verify, every unmerged leaf is
// a non-blank leaf below its parent and listed by every non-blank parent between them, and no
// encryption key appears twice.
Result<void> validate_tree(const RatchetTree& tree, ByteView group_id);

} // namespace tw::mls
