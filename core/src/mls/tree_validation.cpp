#include "mls/tree_validation.h"

#include "mls/parent_hash.h"
#include "mls/tree_math.h"

#include <algorithm>
#include <set>

namespace tw::mls {
namespace {

bool lists(const std::vector<std::uint16_t>& values, std::uint16_t value) {
    return std::find(values.begin(), values.end(), value) != values.end();
}

Result<void> check_unmerged_leaves(const RatchetTree& tree, std::uint32_t parent_index,
                                   const ParentNode& parent) {
    std::set<std::uint32_t> seen;
    for (std::uint32_t leaf : parent.unmerged_leaves) {
        if (!seen.insert(leaf).second)
            return fail("unmerged leaf listed twice");
        if (leaf >= tree.leaf_count())
            return fail("unmerged leaf outside the tree");
        std::uint32_t leaf_node = tree_math::leaf_to_node(leaf);
        if (!tree_math::in_subtree(leaf_node, parent_index) || tree.is_blank(leaf_node))
            return fail("unmerged leaf is not a member below its parent");
        for (std::uint32_t between : tree_math::direct_path(leaf_node, tree.leaf_count())) {
            if (between == parent_index)
                break;
            const ParentNode* intermediate = tree.parent(between);
            if (intermediate != nullptr &&
                std::find(intermediate->unmerged_leaves.begin(), intermediate->unmerged_leaves.end(), leaf) ==
                    intermediate->unmerged_leaves.end())
                return fail("unmerged leaf missing from an intermediate node");
        }
    }
    return {};
}

// The leaf's own signature (bound to the group and position unless its source is key_package) and
// capabilities.
Result<void> check_leaf_itself(const LeafNode& leaf, std::uint32_t leaf_index, ByteView group_id) {
    std::optional<LeafNodeGroupContext> context;
    if (leaf.source != LeafNodeSource::key_package)
        context = LeafNodeGroupContext{group_id, leaf_index};
    if (!verify_leaf_node_signature(leaf, context))
        return fail("leaf node signature does not verify");
    return check_leaf_node_capabilities(leaf);
}

Result<void> check_credential_support(const RatchetTree& tree, const LeafNode& leaf,
                                      std::uint32_t leaf_index) {
    for (std::uint32_t other : tree.occupied_leaves()) {
        if (other == leaf_index)
            continue;
        const LeafNode& member = *tree.leaf(other);
        if (!lists(member.capabilities.credentials, leaf.credential.type) ||
            !lists(leaf.capabilities.credentials, member.credential.type))
            return fail("credential type not supported by every member");
    }
    return {};
}

} // namespace

Result<void> validate_leaf(const RatchetTree& tree, const LeafNode& leaf, std::uint32_t leaf_index,
                           ByteView group_id) {
    TW_CHECK(check_leaf_itself(leaf, leaf_index, group_id));
    return validate_leaf_fits(tree, leaf, leaf_index);
}

Result<void> validate_leaf_fits(const RatchetTree& tree, const LeafNode& leaf, std::uint32_t leaf_index) {
    TW_CHECK(check_credential_support(tree, leaf, leaf_index));
    for (std::uint32_t other : tree.occupied_leaves())
        if (other != leaf_index && tree.leaf(other)->signature_key == leaf.signature_key)
            return fail("signature key already in the group");
    for (std::uint32_t index = 0; index < tree.node_count(); ++index) {
        if (tree.is_blank(index) || index == tree_math::leaf_to_node(leaf_index))
            continue;
        if (node_encryption_key(*tree.node(index)) == leaf.encryption_key)
            return fail("encryption key already in the group");
    }
    return {};
}

Result<void> validate_tree(const RatchetTree& tree, ByteView group_id) {
    // Structure first, then the hashes and signatures that bind it.
    std::set<Bytes> encryption_keys;
    std::set<Bytes> signature_keys;
    for (std::uint32_t index = 0; index < tree.node_count(); ++index) {
        if (tree.is_blank(index))
            continue;
        const Node& node = *tree.node(index);
        if (!encryption_keys.insert(node_encryption_key(node)).second)
            return fail("encryption key used twice in the tree");
        if (const auto* parent = std::get_if<ParentNode>(&node))
            TW_CHECK(check_unmerged_leaves(tree, index, *parent));
        else if (!signature_keys.insert(std::get<LeafNode>(node).signature_key).second)
            return fail("signature key used twice in the tree");
    }
    TW_CHECK(verify_parent_hashes(tree));
    // The keys are known to be unique by now; each leaf is left to check itself and its credential type.
    for (std::uint32_t leaf_index : tree.occupied_leaves()) {
        const LeafNode& leaf = *tree.leaf(leaf_index);
        TW_CHECK(check_leaf_itself(leaf, leaf_index, group_id));
        TW_CHECK(check_credential_support(tree, leaf, leaf_index));
    }
    return {};
}

} // namespace tw::mls
