/*
 * Turns ratchet tree nodes into bytes and back. write_node puts a type byte before the body, and
 * read_node picks the body's reader from that byte, so both switches must change together. An
 * error in an inner reader goes straight up through TW_TRY.
 */
#include "mls/node.h"

namespace tw::mls {

void write_parent_node(codec::Writer& out, const ParentNode& node) {
    out.opaque(node.encryption_key);
    out.opaque(node.parent_hash);
    out.vector([&](codec::Writer& items) {
        for (std::uint32_t leaf : node.unmerged_leaves)
            items.u32(leaf);
    });
}

Result<ParentNode> read_parent_node(codec::Reader& in) {
    ParentNode node;
    node.encryption_key = TW_TRY(in.opaque());
    node.parent_hash = TW_TRY(in.opaque());
    codec::Reader leaves = TW_TRY(in.vector());
    // No count is read: entries are taken until the nested reader is empty, so 12 bytes give three
    // leaves.
    while (!leaves.empty())
        node.unmerged_leaves.push_back(TW_TRY(leaves.u32()));
    return node;
}

void write_node(codec::Writer& out, const Node& node) {
    if (const auto* leaf = std::get_if<LeafNode>(&node)) {
        out.u8(static_cast<std::uint8_t>(NodeType::leaf));
        write_leaf_node(out, *leaf);
    } else {
        out.u8(static_cast<std::uint8_t>(NodeType::parent));
        write_parent_node(out, std::get<ParentNode>(node));
    }
}

Result<Node> read_node(codec::Reader& in) {
    std::uint8_t type = TW_TRY(in.u8());
    switch (type) {
    case static_cast<std::uint8_t>(NodeType::leaf):
        return Node{TW_TRY(read_leaf_node(in))};
    case static_cast<std::uint8_t>(NodeType::parent):
        return Node{TW_TRY(read_parent_node(in))};
    default:
        return fail("unknown node type");
    }
}

// The result refers into the node itself, so it must not outlive the node or an assignment to it.
const Bytes& node_encryption_key(const Node& node) {
    if (const auto* leaf = std::get_if<LeafNode>(&node))
        return leaf->encryption_key;
    return std::get<ParentNode>(node).encryption_key;
}

} // namespace tw::mls
