#include "mls/tree_validation.h"

#include "mls/parent_hash.h"
#include "mls/tree_math.h"

#include <algorithm>
#include <map>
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

// One pass over a tree counting, per credential type, the members using it and the members listing it,
// and, per key, the nodes holding it. A leaf of the tree is then checked against every other node
// without another pass, so that the leaves a commit adds cost one pass in all.
class TreeCensus {
  public:
    explicit TreeCensus(const RatchetTree& tree) {
        for (std::uint32_t index = 0; index < tree.node_count(); ++index) {
            if (tree.is_blank(index))
                continue;
            const Node& node = *tree.node(index);
            ++encryption_keys_[node_encryption_key(node)];
            const auto* leaf = std::get_if<LeafNode>(&node);
            if (leaf == nullptr)
                continue;
            ++members_;
            ++signature_keys_[leaf->signature_key];
            ++using_[leaf->credential.type];
            const std::vector<std::uint16_t>& listed = leaf->capabilities.credentials;
            for (auto it = listed.begin(); it != listed.end(); ++it)
                if (std::find(listed.begin(), it, *it) == it)
                    ++listing_[*it];
        }
    }

    // `leaf` is a member of the counted tree: its type is listed by every other member, and it lists
    // the type of every other member.
    Result<void> check_credential_support(const LeafNode& leaf) const {
        const std::uint32_t self_listing = lists(leaf.capabilities.credentials, leaf.credential.type) ? 1 : 0;
        bool supported = count(listing_, leaf.credential.type) - self_listing == members_ - 1;
        for (const auto& [type, members] : using_)
            supported = supported && (members - (type == leaf.credential.type ? 1 : 0) == 0 ||
                                      lists(leaf.capabilities.credentials, type));
        if (!supported)
            return fail("credential type not supported by every member");
        return {};
    }

    Result<void> check_keys_unique(const LeafNode& leaf) const {
        if (count(signature_keys_, leaf.signature_key) > 1)
            return fail("signature key already in the group");
        if (count(encryption_keys_, leaf.encryption_key) > 1)
            return fail("encryption key already in the group");
        return {};
    }

  private:
    template <class Map, class Key> static std::uint32_t count(const Map& map, const Key& key) {
        auto found = map.find(key);
        return found == map.end() ? 0 : found->second;
    }

    std::uint32_t members_ = 0;
    std::map<std::uint16_t, std::uint32_t> using_;
    std::map<std::uint16_t, std::uint32_t> listing_;
    std::map<ByteView, std::uint32_t, BytesLess> signature_keys_;
    std::map<ByteView, std::uint32_t, BytesLess> encryption_keys_;
};

} // namespace

Result<void> validate_leaf(const RatchetTree& tree, std::uint32_t leaf_index, ByteView group_id) {
    TW_CHECK(check_leaf_itself(*tree.leaf(leaf_index), leaf_index, group_id));
    const std::uint32_t leaves[1] = {leaf_index};
    return validate_leaves_fit(tree, leaves);
}

Result<void> validate_leaves_fit(const RatchetTree& tree, std::span<const std::uint32_t> leaf_indices) {
    const TreeCensus census(tree);
    for (std::uint32_t leaf_index : leaf_indices) {
        const LeafNode& leaf = *tree.leaf(leaf_index);
        TW_CHECK(census.check_credential_support(leaf));
        TW_CHECK(census.check_keys_unique(leaf));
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
    const TreeCensus census(tree);
    for (std::uint32_t leaf_index : tree.occupied_leaves()) {
        const LeafNode& leaf = *tree.leaf(leaf_index);
        TW_CHECK(check_leaf_itself(leaf, leaf_index, group_id));
        TW_CHECK(census.check_credential_support(leaf));
    }
    return {};
}

} // namespace tw::mls
