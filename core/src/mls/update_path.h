// TreeKEM (RFC 9420 §7.4-7.6): UpdatePath creation by a committer, and its merge and decryption by the
// other members; the private keys a member holds in the tree.
#pragma once

#include "codec/tls.h"
#include "mls/cipher_suite.h"
#include "mls/ratchet_tree.h"
#include "util/bytes.h"
#include "util/result.h"

#include <cstdint>
#include <map>
#include <span>
#include <vector>

namespace tw::mls {

struct UpdatePathNode {
    Bytes encryption_key;
    std::vector<HpkeCiphertext> encrypted_path_secret;
};

struct UpdatePath {
    LeafNode leaf_node;
    std::vector<UpdatePathNode> nodes;
};

void write_update_path(codec::Writer& out, const UpdatePath& path);
Result<UpdatePath> read_update_path(codec::Reader& in);

// The HPKE private keys a member holds: its own leaf's and those of parent nodes above it.
class TreePrivateKeys {
  public:
    TreePrivateKeys() = default;
    TreePrivateKeys(std::uint32_t leaf_index, Bytes leaf_private_key);
    TreePrivateKeys(TreePrivateKeys&&) = default;
    TreePrivateKeys(const TreePrivateKeys&) = default;
    // Assignment wipes the keys it replaces.
    TreePrivateKeys& operator=(TreePrivateKeys&& other);
    TreePrivateKeys& operator=(const TreePrivateKeys& other);
    ~TreePrivateKeys();

    std::uint32_t leaf_index() const { return leaf_index_; }
    const Bytes* find(std::uint32_t node_index) const;
    void set(std::uint32_t node_index, Bytes private_key);
    // The key pair derived from a path secret: DeriveKeyPair(DeriveSecret(path_secret, "node")).
    Result<void> set_from_path_secret(std::uint32_t node_index, ByteView path_secret);
    // Drops keys of nodes that are blank or whose public key changed in `tree`.
    void prune(const RatchetTree& tree);
    // Every held key matches the public key at its node.
    Result<void> check_against(const RatchetTree& tree) const;

    void write(codec::Writer& out) const;
    static Result<TreePrivateKeys> read(codec::Reader& in);

  private:
    void wipe_all();
    std::uint32_t leaf_index_ = 0;
    std::map<std::uint32_t, Bytes> keys_;
};

// A path the committer has merged into its tree, before the path secrets are encrypted.
struct PreparedPath {
    std::uint32_t leaf_index = 0;
    std::vector<RatchetTree::PathStep> steps;
    std::vector<Bytes> path_secrets; // one per step
    Bytes commit_secret;
    TreePrivateKeys private_keys; // the new leaf key and every key on the filtered direct path
    LeafNode leaf_node;           // signed, with its parent hash

    PreparedPath() = default;
    PreparedPath(PreparedPath&&) = default;
    PreparedPath& operator=(PreparedPath&&) = default;
    ~PreparedPath();
    // The path secret a new member at `leaf_index` receives in its Welcome: the one of the lowest
    // path node above it, if any.
    std::optional<Bytes> path_secret_for(std::uint32_t leaf_index) const;
};

// Replaces the committer's leaf with `leaf` (given a fresh encryption key, source commit and the new
// parent hash, then signed), blanks its direct path and sets fresh keys on the filtered direct path.
// `tree` must already hold the commit's proposals.
Result<PreparedPath> prepare_update_path(RatchetTree& tree, std::uint32_t leaf_index, LeafNode leaf,
                                         const SignatureKey& key, ByteView group_id);

// Encrypts each path secret to the resolution of its copath child, leaving out the leaves `excluded`
// (the members this commit adds). `group_context` is the encoded provisional group context.
Result<UpdatePath> encrypt_update_path(const RatchetTree& tree, const PreparedPath& prepared,
                                       ByteView group_context, std::span<const std::uint32_t> excluded);

// Merges a received path into `tree` (holding the commit's proposals): checks the node count against
// the filtered direct path, that the path's keys are new to the tree, the leaf's parent hash and the
// leaf's validity at position `sender`. On
// failure `tree` is left part-merged: callers merge into a provisional copy.
Result<void> merge_update_path(RatchetTree& tree, std::uint32_t sender, const UpdatePath& path,
                               ByteView group_id);

struct DecryptedPath {
    Bytes path_secret; // the one decrypted, at the lowest path node above the receiver
    Bytes commit_secret;

    DecryptedPath() = default;
    DecryptedPath(DecryptedPath&&) = default;
    DecryptedPath& operator=(DecryptedPath&&) = default;
    ~DecryptedPath();
};

// Decrypts the path secret meant for the holder of `keys` from a merged path, derives the secrets above
// it, checks them against the path's public keys and takes the new keys into `keys`.
Result<DecryptedPath> decrypt_update_path(const RatchetTree& tree, std::uint32_t sender,
                                          const UpdatePath& path, TreePrivateKeys& keys,
                                          ByteView group_context, std::span<const std::uint32_t> excluded);

// The keys a new member derives from the path secret in its Welcome, for the path node that is the
// lowest common ancestor of itself and the committer and the nodes above it.
Result<void> apply_welcome_path_secret(const RatchetTree& tree, std::uint32_t committer, ByteView path_secret,
                                       TreePrivateKeys& keys);

} // namespace tw::mls
