// Nodes of the ratchet tree (RFC 9420 §7.1): a leaf holds a LeafNode, a parent a ParentNode.
#pragma once

#include "codec/tls.h"
#include "mls/leaf_node.h"
#include "util/bytes.h"
#include "util/result.h"

#include <cstdint>
#include <variant>
#include <vector>

namespace tw::mls {

struct ParentNode {
    Bytes encryption_key;
    Bytes parent_hash;
    std::vector<std::uint32_t> unmerged_leaves; // leaf indices
    bool operator==(const ParentNode&) const = default;
};

enum class NodeType : std::uint8_t { leaf = 1, parent = 2 };

using Node = std::variant<LeafNode, ParentNode>;

void write_parent_node(codec::Writer& out, const ParentNode& node);
Result<ParentNode> read_parent_node(codec::Reader& in);

void write_node(codec::Writer& out, const Node& node);
Result<Node> read_node(codec::Reader& in);

const Bytes& node_encryption_key(const Node& node);

} // namespace tw::mls
