// The state of one group as a member holds it, and the operations the device's group methods call:
// create, commit (adding and removing members), process (application data, proposals, commits),
// join by Welcome, external join, encrypt, export, GroupInfo, and its storage form.
#pragma once

#include "codec/tls.h"
#include "mls/commit.h"
#include "mls/credential.h"
#include "mls/framed_content.h"
#include "mls/group_context.h"
#include "mls/group_info.h"
#include "mls/key_package.h"
#include "mls/key_schedule.h"
#include "mls/mls_message.h"
#include "mls/psk.h"
#include "mls/ratchet_tree.h"
#include "mls/secret_tree.h"
#include "mls/update_path.h"
#include "mls/welcome.h"
#include "util/bytes.h"
#include "util/result.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <variant>
#include <vector>

namespace tw::mls {

// Who acts: the member's credential and signature key pair.
struct Signer {
    SignatureKey key;
    const Credential* credential = nullptr;
};

// A proposal received in this epoch and kept until a commit refers to it.
struct StoredProposal {
    Bytes ref;
    Proposal proposal;
    Sender sender;
};

class Group;

// A commit this member made: the message to send, the Welcome for the added members (if any) and the
// group as it will be once the commit is merged.
struct CreatedCommit {
    Bytes message;                // MLSMessage
    std::optional<Bytes> welcome; // MLSMessage
    std::unique_ptr<Group> next;
};

// What processing a message yields.
struct ProcessedApplication {
    Bytes plaintext;
    std::uint32_t sender = 0; // leaf index
};
struct ProcessedProposal {};
struct ProcessedCommit {
    std::uint64_t epoch = 0; // the epoch after the commit
    bool removed = false;    // this member was removed: the group can no longer be used
};
using Processed = std::variant<ProcessedApplication, ProcessedProposal, ProcessedCommit>;

// An external pre-shared key by its id.
struct ExternalPsk {
    Bytes id;
    Bytes secret;
};

// The key package a Welcome is addressed to, with its private keys.
struct JoiningKeyPackage {
    const KeyPackage* package = nullptr;
    ByteView init_private_key;
    ByteView encryption_private_key;
};

class Group {
  public:
    // A new group at epoch 0 with the signer as its only member.
    static Result<Group> create(ByteView group_id, const Signer& signer, std::uint64_t now,
                                SenderRatchetConfig config = {});
    // Joins from a Welcome; `ratchet_tree` is used only when the GroupInfo carries no tree. External PSKs
    // the Welcome names are looked up in `psks` (the device holds none, so it refuses such a Welcome).
    static Result<Group> join(const Welcome& welcome, const JoiningKeyPackage& key_package,
                              std::optional<ByteView> ratchet_tree, std::span<const ExternalPsk> psks = {},
                              SenderRatchetConfig config = {});
    // Joins by external commit from a GroupInfo carrying the tree and the external public key. A leaf of
    // the signer already in the tree is removed by the same commit. Returns the group at the new epoch
    // and the commit to send (a PublicMessage).
    struct ExternalJoin;
    static Result<ExternalJoin> join_external(const GroupInfo& info, const Signer& signer,
                                              SenderRatchetConfig config = {});

    // A commit adding the key packages (validated by the caller) and removing the leaves, with a path.
    // The proposals received in this epoch that still apply go in by reference: removes of other
    // members, and adds whose key package is valid at `now` and fits the tree. The current state moves
    // past the handshake key the commit is encrypted with; the new epoch lives in the result until
    // merged.
    Result<CreatedCommit> commit(const Signer& signer, std::span<const KeyPackage> adds,
                                 std::span<const std::uint32_t> removes, std::uint64_t now);

    // A PublicMessage or PrivateMessage of this group's current epoch. A commit is merged at once; a
    // message that fails leaves the state as it was.
    Result<Processed> process(const MlsMessage& message, std::uint64_t now);

    // An application message (PrivateMessage) of `plaintext`.
    Result<Bytes> encrypt(const Signer& signer, ByteView plaintext, ByteView authenticated_data = {});
    // MLS-Exporter of this epoch.
    Result<Bytes> export_secret(std::string_view label, ByteView context, std::size_t length) const;
    // A signed GroupInfo of this epoch with the ratchet tree and the external public key.
    Result<GroupInfo> group_info(const Signer& signer) const;

    const Bytes& group_id() const { return context_.group_id; }
    std::uint64_t epoch() const { return context_.epoch; }
    const GroupContext& context() const { return context_; }
    const RatchetTree& tree() const { return tree_; }
    std::uint32_t own_leaf() const { return keys_.leaf_index(); }
    bool removed() const { return removed_; }
    const Bytes& epoch_authenticator() const { return secrets_.epoch_authenticator; }
    const std::vector<StoredProposal>& pending_proposals() const { return proposals_; }

    void write(codec::Writer& out) const;
    static Result<Group> read(codec::Reader& in, SenderRatchetConfig config = {});

    Group(Group&&) = default;
    Group& operator=(Group&&) = default;

  private:
    Group(GroupContext context, RatchetTree tree, TreePrivateKeys keys, EpochSecrets secrets,
          SecretTree secret_tree, Bytes confirmation_tag, Bytes interim_transcript_hash,
          SenderRatchetConfig config);

    Result<Processed> process_message(const MlsMessage& message, std::uint64_t now);
    Result<ProcessedCommit> process_commit(const AuthenticatedContent& content, std::uint64_t now);
    Result<const LeafNode*> member_leaf(std::uint32_t leaf_index) const;

    GroupContext context_;
    RatchetTree tree_;
    TreePrivateKeys keys_;
    EpochSecrets secrets_;
    SecretTree secret_tree_;
    Bytes confirmation_tag_;
    Bytes interim_transcript_hash_;
    std::vector<StoredProposal> proposals_;
    SenderRatchetConfig config_;
    bool removed_ = false;
};

struct Group::ExternalJoin {
    Group group;
    Bytes message; // MLSMessage
};

} // namespace tw::mls
