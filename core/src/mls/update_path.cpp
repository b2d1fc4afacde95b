/*
 * Creates, encrypts, merges and decrypts the chain of path secrets by which a commit replaces the
 * keys between one leaf and the root. The committer calls prepare_update_path, which changes the
 * tree and keeps the secrets, then encrypt_update_path on that same tree. A receiver calls
 * merge_update_path first and decrypt_update_path on the merged tree, while a joiner enters the
 * chain through apply_welcome_path_secret. Each side walks the steps returned by
 * filtered_direct_path, so index i means the same node in the steps, the secrets and the path's
 * nodes.
 */
#include "mls/update_path.h"

#include "crypto/primitives.h"
#include "mls/parent_hash.h"
#include "mls/tree_math.h"
#include "mls/tree_validation.h"

#include <algorithm>
#include <span>

namespace tw::mls {
namespace {

constexpr std::string_view kUpdatePathNodeLabel = "UpdatePathNode";

Result<HpkeKeyPair> node_key_pair(const crypto::HkdfKey& path_secret) {
    Bytes node_secret = TW_TRY(derive_secret(path_secret, "node"));
    // Kept as a Result instead of being unwrapped, so that node_secret is wiped even when the
    // derivation fails.
    auto pair = derive_key_pair(node_secret);
    wipe(node_secret);
    return pair;
}

// The key pair of a path node and the path secret of the next node up, both from `secret`.
struct PathStepSecrets {
    HpkeKeyPair pair;
    Bytes next;
};

// The chain runs one way: a path secret yields its own node's key pair and, through "path", the
// secrets of the nodes above, but nothing about the nodes below.
Result<PathStepSecrets> path_step(ByteView secret) {
    const crypto::HkdfKey path_secret(secret);
    HpkeKeyPair pair = TW_TRY(node_key_pair(path_secret));
    // Not unwrapped with TW_TRY, because the private key already derived has to be wiped before an
    // error leaves the function.
    auto next = derive_secret(path_secret, "path");
    if (!next) {
        wipe(pair.private_key);
        return std::unexpected(next.error());
    }
    return PathStepSecrets{std::move(pair), std::move(*next)};
}

// The resolution of a copath child without the leaves a commit adds.
std::vector<std::uint32_t> recipients(const RatchetTree& tree, std::uint32_t copath_child,
                                      std::span<const std::uint32_t> excluded) {
    // The order of the resolution is kept, since ciphertext j of a path node belongs to entry j of
    // this list on both the sending and the receiving side. With resolution {1, 4} and leaf 2
    // excluded, leaf 2 is node 4 and {1} remains.
    std::vector<std::uint32_t> nodes = tree.resolution(copath_child);
    std::erase_if(nodes, [&](std::uint32_t node) {
        // The leaf test has to come first: node_to_leaf(1) is 0 too, so without it excluding leaf
        // 0 would also drop parent node 1.
        return tree_math::is_leaf(node) &&
               std::find(excluded.begin(), excluded.end(), tree_math::node_to_leaf(node)) != excluded.end();
    });
    return nodes;
}

// Position of the path step whose copath child covers `node`.
std::optional<std::size_t> step_covering(const std::vector<RatchetTree::PathStep>& steps,
                                         std::uint32_t node) {
    // The subtrees of the copath children are disjoint, so at most one step matches. In a full
    // tree of 4 leaves, leaf 0 has steps at nodes 1 and 3 with copath children 2 and 5; leaf 3 is
    // node 6, lies below 5 and gets position 1.
    for (std::size_t i = 0; i < steps.size(); ++i)
        if (tree_math::in_subtree(node, steps[i].copath_child))
            return i;
    // Reached for the path owner's own leaf, for instance, which is below none of its copath
    // children.
    return std::nullopt;
}

// Derives the keys of steps[from..] from the path secret of steps[from], checking each public key
// against `expected(i)`; leaves the secret beyond the last step (the commit secret) in `secret`.
template <class Expected>
Result<void> ratchet_up(const std::vector<RatchetTree::PathStep>& steps, std::size_t from, Bytes& secret,
                        TreePrivateKeys& keys, Expected&& expected) {
    for (std::size_t i = from; i < steps.size(); ++i) {
        PathStepSecrets step = TW_TRY(path_step(secret));
        // Compared before the key is stored, so a mismatching key never enters `keys`. Keys of
        // earlier steps have been stored by then and stay there after the failure.
        if (step.pair.public_key != expected(i)) {
            wipe(step.pair.private_key);
            wipe(step.next);
            return fail("path secret does not match the path's public key");
        }
        keys.set(steps[i].node, std::move(step.pair.private_key));
        // The old secret is cleared explicitly, as move assignment alone does not promise to erase
        // the buffer it replaces.
        wipe(secret);
        secret = std::move(step.next);
    }
    return {};
}

} // namespace

void write_update_path(codec::Writer& out, const UpdatePath& path) {
    write_leaf_node(out, path.leaf_node);
    // Two nested vectors, nodes and then the ciphertexts of each node, in the order
    // read_update_path expects.
    out.vector([&](codec::Writer& nodes) {
        for (const UpdatePathNode& node : path.nodes) {
            nodes.opaque(node.encryption_key);
            nodes.vector([&](codec::Writer& items) {
                for (const HpkeCiphertext& ciphertext : node.encrypted_path_secret)
                    write_hpke_ciphertext(items, ciphertext);
            });
        }
    });
}

// Counts are not compared with any tree here: merge_update_path checks the number of nodes, and
// decrypt_update_path the number of ciphertexts in the one node it uses.
Result<UpdatePath> read_update_path(codec::Reader& in) {
    UpdatePath path;
    path.leaf_node = TW_TRY(read_leaf_node(in));
    codec::Reader nodes = TW_TRY(in.vector());
    while (!nodes.empty()) {
        UpdatePathNode node;
        node.encryption_key = TW_TRY(nodes.opaque());
        codec::Reader items = TW_TRY(nodes.vector());
        while (!items.empty())
            node.encrypted_path_secret.push_back(TW_TRY(read_hpke_ciphertext(items)));
        path.nodes.push_back(std::move(node));
    }
    return path;
}

TreePrivateKeys::TreePrivateKeys(std::uint32_t leaf_index, Bytes leaf_private_key) : leaf_index_(leaf_index) {
    // The map is keyed by node index, not leaf index: the key of leaf 3 is stored under 6.
    keys_[tree_math::leaf_to_node(leaf_index)] = std::move(leaf_private_key);
}

TreePrivateKeys::~TreePrivateKeys() {
    wipe_all();
}

TreePrivateKeys& TreePrivateKeys::operator=(TreePrivateKeys&& other) {
    // Without this test a self-assignment would wipe the only copy of the keys.
    if (this != &other) {
        wipe_all();
        leaf_index_ = other.leaf_index_;
        keys_ = std::move(other.keys_);
    }
    return *this;
}

TreePrivateKeys& TreePrivateKeys::operator=(const TreePrivateKeys& other) {
    if (this != &other) {
        wipe_all();
        leaf_index_ = other.leaf_index_;
        keys_ = other.keys_;
    }
    return *this;
}

void TreePrivateKeys::wipe_all() {
    for (auto& [node, key] : keys_)
        wipe(key);
}

// The pointer refers into the map. It stays valid while other nodes are added, but not after prune
// erases the entry or the whole object is assigned or destroyed.
const Bytes* TreePrivateKeys::find(std::uint32_t node_index) const {
    auto it = keys_.find(node_index);
    return it == keys_.end() ? nullptr : &it->second;
}

void TreePrivateKeys::set(std::uint32_t node_index, Bytes private_key) {
    // One lookup either finds the old key, which is wiped before it is overwritten, or creates an
    // empty entry to fill.
    auto [it, inserted] = keys_.try_emplace(node_index);
    if (!inserted)
        wipe(it->second);
    it->second = std::move(private_key);
}

// Sets the key of this one node only. Unlike ratchet_up, it neither climbs to the nodes above nor
// compares the result with a public key.
Result<void> TreePrivateKeys::set_from_path_secret(std::uint32_t node_index, ByteView path_secret) {
    HpkeKeyPair pair = TW_TRY(node_key_pair(crypto::HkdfKey(path_secret)));
    set(node_index, std::move(pair.private_key));
    return {};
}

void TreePrivateKeys::prune(const RatchetTree& tree) {
    for (auto it = keys_.begin(); it != keys_.end();) {
        // The range test guards the tree lookups after it: a held index can lie past the end once
        // the tree has become smaller.
        bool keep = it->first < tree.node_count() && !tree.is_blank(it->first);
        if (keep) {
            // The public key is recomputed from the private one, so a key replaced in the tree is
            // noticed without any record of the change. A failed computation counts as a mismatch
            // and drops the key.
            auto public_key = crypto::x25519_public_key(it->second);
            keep = public_key && *public_key == node_encryption_key(*tree.node(it->first));
        }
        if (keep) {
            ++it;
        } else {
            wipe(it->second);
            // erase returns the following entry, which is why the loop header does not advance the
            // iterator.
            it = keys_.erase(it);
        }
    }
}

// The strict counterpart of prune: it changes nothing and fails at the first key that prune would
// have dropped.
Result<void> TreePrivateKeys::check_against(const RatchetTree& tree) const {
    for (const auto& [node, key] : keys_) {
        if (node >= tree.node_count() || tree.is_blank(node))
            return fail("private key for a blank node");
        Bytes public_key = TW_TRY(crypto::x25519_public_key(key));
        if (public_key != node_encryption_key(*tree.node(node)))
            return fail("private key does not match the tree");
    }
    return {};
}

// The private keys are written as they are, so the output is as secret as this object. The map
// iterates in ascending node order, which gives equal key sets equal encodings.
void TreePrivateKeys::write(codec::Writer& out) const {
    out.u32(leaf_index_);
    out.vector([&](codec::Writer& items) {
        for (const auto& [node, key] : keys_) {
            items.u32(node);
            items.opaque(key);
        }
    });
}

Result<TreePrivateKeys> TreePrivateKeys::read(codec::Reader& in) {
    TreePrivateKeys keys;
    keys.leaf_index_ = TW_TRY(in.u32());
    codec::Reader items = TW_TRY(in.vector());
    while (!items.empty()) {
        std::uint32_t node = TW_TRY(items.u32());
        // Going through set means that a node index occurring twice keeps the later key and wipes
        // the earlier one. Whether the keys fit a tree is left to check_against.
        keys.set(node, TW_TRY(items.opaque()));
    }
    return keys;
}

PreparedPath::~PreparedPath() {
    // private_keys needs no line here, since its own destructor wipes it.
    for (Bytes& secret : path_secrets)
        wipe(secret);
    wipe(commit_secret);
}

std::optional<Bytes> PreparedPath::path_secret_for(std::uint32_t new_leaf) const {
    auto step = step_covering(steps, tree_math::leaf_to_node(new_leaf));
    if (!step)
        return std::nullopt;
    // Returns a copy, which the caller then owns and has to wipe; the original stays for
    // encrypt_update_path.
    return path_secrets[*step];
}

DecryptedPath::~DecryptedPath() {
    wipe(path_secret);
    wipe(commit_secret);
}

Result<PreparedPath> prepare_update_path(RatchetTree& tree, std::uint32_t leaf_index, LeafNode leaf,
                                         const SignatureKey& key, ByteView group_id) {
    PreparedPath prepared;
    prepared.leaf_index = leaf_index;
    HpkeKeyPair leaf_pair = generate_key_pair();
    prepared.private_keys = TreePrivateKeys(leaf_index, std::move(leaf_pair.private_key));

    // Blanked before new keys are set, so that direct path nodes left out by the filter end up
    // blank instead of keeping old keys.
    tree.blank_direct_path(leaf_index);
    prepared.steps = tree.filtered_direct_path(leaf_index);
    // Only this first secret is random. With two steps, path_secrets[0] is this value,
    // path_secrets[1] is derived from it, and the commit secret is derived from path_secrets[1].
    Bytes secret = crypto::random_bytes(crypto::kHashSize);
    for (const RatchetTree::PathStep& step : prepared.steps) {
        PathStepSecrets derived = TW_TRY(path_step(secret));
        tree.set_parent(step.node, ParentNode{std::move(derived.pair.public_key), {}, {}});
        prepared.private_keys.set(step.node, std::move(derived.pair.private_key));
        prepared.path_secrets.push_back(std::move(secret));
        secret = std::move(derived.next);
    }
    prepared.commit_secret =
        prepared.steps.empty() ? TW_TRY(derive_secret(secret, "path")) : std::move(secret);
    wipe(secret);

    // The order matters: the parent hash depends on the parent keys set above, and the signature
    // covers the key, source and parent hash, so signing comes last.
    leaf.encryption_key = std::move(leaf_pair.public_key);
    leaf.source = LeafNodeSource::commit;
    leaf.lifetime = {}; // carried by key_package leaves only
    leaf.parent_hash = set_path_parent_hashes(tree, leaf_index);
    TW_CHECK(sign_leaf_node(leaf, key, LeafNodeGroupContext{group_id, leaf_index}));
    tree.set_leaf(leaf_index, leaf);
    prepared.leaf_node = std::move(leaf);
    return prepared;
}

Result<UpdatePath> encrypt_update_path(const RatchetTree& tree, const PreparedPath& prepared,
                                       ByteView group_context, std::span<const std::uint32_t> excluded) {
    UpdatePath path;
    path.leaf_node = prepared.leaf_node;
    // Every path secret is encrypted under the same label and context.
    const LabeledEncryption sealing(kUpdatePathNodeLabel, group_context);
    for (std::size_t i = 0; i < prepared.steps.size(); ++i) {
        UpdatePathNode node;
        // Dereferenced without a null test: `tree` must be the one prepare_update_path filled,
        // where each step's node holds a parent.
        node.encryption_key = tree.parent(prepared.steps[i].node)->encryption_key;
        for (std::uint32_t recipient : recipients(tree, prepared.steps[i].copath_child, excluded))
            node.encrypted_path_secret.push_back(
                TW_TRY(sealing.seal(node_encryption_key(*tree.node(recipient)), prepared.path_secrets[i])));
        // Added even if every recipient was excluded and it has no ciphertexts, because receivers
        // require one entry per step.
        path.nodes.push_back(std::move(node));
    }
    return path;
}

namespace {

// RFC 9420 §7.9.2: encryption keys are unique in the tree. Run once the path is in place; the sender's
// leaf is left out, it is about to be replaced (the new leaf is checked by validate_leaf).
Result<void> check_path_keys_unique(const RatchetTree& tree, std::uint32_t sender,
                                    std::span<const RatchetTree::PathStep> steps) {
    const std::uint32_t sender_node = tree_math::leaf_to_node(sender);
    for (const RatchetTree::PathStep& step : steps) {
        const Bytes& key = node_encryption_key(*tree.node(step.node));
        // The scan also visits the other path nodes, so a key repeated within the path itself is
        // caught as well.
        for (std::uint32_t index = 0; index < tree.node_count(); ++index) {
            if (index == step.node || index == sender_node || tree.is_blank(index))
                continue;
            if (node_encryption_key(*tree.node(index)) == key)
                return fail("update path repeats an encryption key of the tree");
        }
    }
    return {};
}

} // namespace

Result<void> merge_update_path(RatchetTree& tree, std::uint32_t sender, const UpdatePath& path,
                               ByteView group_id) {
    const LeafNode& leaf = path.leaf_node;
    if (leaf.source != LeafNodeSource::commit)
        return fail("update path leaf is not of source commit");
    // Computed before blanking, yet equal to the committer's list: the filter depends on the
    // copath children, which blanking the direct path does not touch.
    std::vector<RatchetTree::PathStep> steps = tree.filtered_direct_path(sender);
    if (steps.size() != path.nodes.size())
        return fail("update path length does not match the filtered direct path");
    tree.blank_direct_path(sender);
    for (std::size_t i = 0; i < steps.size(); ++i)
        tree.set_parent(steps[i].node, ParentNode{path.nodes[i].encryption_key, {}, {}});
    TW_CHECK(check_path_keys_unique(tree, sender, steps));
    // Recomputes the hashes over the new parent keys, as prepare_update_path did, and compares the
    // value meant for the leaf.
    if (set_path_parent_hashes(tree, sender) != leaf.parent_hash)
        return fail("update path parent hash does not verify");
    // Stored before validation, since validate_leaf reads the leaf from the tree and counts it as
    // one of the members.
    tree.set_leaf(sender, leaf);
    return validate_leaf(tree, sender, group_id);
}

Result<DecryptedPath> decrypt_update_path(const RatchetTree& tree, std::uint32_t sender,
                                          const UpdatePath& path, TreePrivateKeys& keys,
                                          ByteView group_context, std::span<const std::uint32_t> excluded) {
    std::vector<RatchetTree::PathStep> steps = tree.filtered_direct_path(sender);
    if (steps.size() != path.nodes.size())
        return fail("update path length does not match the filtered direct path");
    auto step = step_covering(steps, tree_math::leaf_to_node(keys.leaf_index()));
    if (!step)
        return fail("update path has no node for this member");
    std::vector<std::uint32_t> nodes = recipients(tree, steps[*step].copath_child, excluded);
    const auto& ciphertexts = path.nodes[*step].encrypted_path_secret;
    // Equal sizes let a position in `nodes` serve as an index into the ciphertexts.
    if (ciphertexts.size() != nodes.size())
        return fail("update path node has the wrong number of ciphertexts");
    // Removes keys the merged tree no longer matches, so the search below cannot pick an outdated
    // one. `keys` is changed even if a later step fails.
    keys.prune(tree);
    // With nodes {5, 6}, a member at leaf 3 that is unmerged at node 5 holds no key for 5, matches
    // its own leaf node 6 and opens ciphertext 1.
    std::optional<std::size_t> position;
    for (std::size_t i = 0; i < nodes.size() && !position; ++i)
        if (keys.find(nodes[i]) != nullptr)
            position = i;
    if (!position)
        return fail("no private key for the update path");

    DecryptedPath out;
    out.path_secret = TW_TRY(decrypt_with_label(*keys.find(nodes[*position]), kUpdatePathNodeLabel,
                                                group_context, ciphertexts[*position]));
    // A copy, because ratchet_up overwrites its argument while the decrypted path secret is still
    // to be returned.
    Bytes secret = out.path_secret;
    auto ratcheted = ratchet_up(steps, *step, secret, keys,
                                [&](std::size_t i) -> const Bytes& { return path.nodes[i].encryption_key; });
    if (!ratcheted) {
        wipe(secret);
        return std::unexpected(ratcheted.error());
    }
    out.commit_secret = std::move(secret);
    return out;
}

Result<void> apply_welcome_path_secret(const RatchetTree& tree, std::uint32_t committer, ByteView path_secret,
                                       TreePrivateKeys& keys) {
    std::vector<RatchetTree::PathStep> steps = tree.filtered_direct_path(committer);
    auto step = step_covering(steps, tree_math::leaf_to_node(keys.leaf_index()));
    if (!step)
        return fail("path secret for a member the committer's path does not cover");
    Bytes secret(path_secret.begin(), path_secret.end());
    auto ratcheted = ratchet_up(steps, *step, secret, keys, [&](std::size_t i) {
        const ParentNode* node = tree.parent(steps[i].node);
        // A blank node gives an empty key, which no derived public key equals, so it is reported
        // as a mismatch.
        return node ? node->encryption_key : Bytes{};
    });
    // Wiped on success too: what remains then is the commit secret, which is not handed to the
    // caller.
    wipe(secret);
    return ratcheted;
}

} // namespace tw::mls
