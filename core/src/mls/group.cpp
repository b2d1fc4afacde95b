/*
 * Holds one member's view of a group at one epoch and moves it to the next. A Group starts in
 * create, join, join_external or read; commit builds the following epoch beside the current one
 * and hands it to the caller, while process takes in messages from others and advances this object
 * in place. Committer and receiver must reach identical bytes in the same order: change the tree,
 * hash it into the next context, extend the transcript hash, derive the epoch keys, then make or
 * check the confirmation tag.
 */
#include "mls/group.h"

#include "crypto/primitives.h"
#include "mls/group_context_extensions.h"
#include "mls/private_message.h"
#include "mls/public_message.h"
#include "mls/transcript_hash.h"
#include "mls/tree_hash.h"
#include "mls/tree_math.h"
#include "mls/tree_validation.h"

#include <algorithm>
#include <memory>
#include <string>

namespace tw::mls {
namespace {

template <class... F> struct Overload : F... { using F::operator()...; };
template <class... F> Overload(F...) -> Overload<F...>;

Extension ratchet_tree_extension(const RatchetTree& tree) {
    return {kRatchetTreeExtension, tree.encode()};
}

// The context the path secrets of a commit are encrypted under: the next epoch and tree, the old
// transcript.
GroupContext provisional_context(const GroupContext& current, const RatchetTree& tree) {
    // The transcript hash copied here is replaced by the callers later. The new one covers the
    // commit's signature, and the path has to be encrypted before the commit can be signed.
    GroupContext next = current;
    next.epoch += 1;
    next.tree_hash = root_tree_hash(tree);
    return next;
}

Result<RatchetTree> tree_from(const std::vector<Extension>& extensions, std::optional<ByteView> supplied) {
    // A tree inside the extensions wins; the supplied one is used only when there is none.
    if (auto carried = find_extension(extensions, kRatchetTreeExtension))
        return RatchetTree::decode(*carried);
    if (supplied)
        return RatchetTree::decode(*supplied);
    return fail("no ratchet tree for the group");
}

// A tree and GroupInfo a joiner is given: the tree matches the group context and is valid, and the
// GroupInfo is signed by the member it names.
Result<void> check_joined_tree(const RatchetTree& tree, const GroupInfo& info) {
    // The signer's key is taken from the tree itself, so the tree is first tied to the group
    // context by its hash and validated. Only then is its leaf used to check the signature.
    if (root_tree_hash(tree) != info.group_context.tree_hash)
        return fail("ratchet tree does not match the group");
    TW_CHECK(validate_tree(tree, info.group_context.group_id));
    const LeafNode* signer = tree.leaf(info.signer);
    if (signer == nullptr)
        return fail("group info signer is not a member");
    if (!verify_group_info(info, signer->signature_key))
        return fail("group info signature does not verify");
    return {};
}

// The capabilities of a leaf the group layer makes itself (a creator's, an external joiner's): this
// version, cipher suites 1 to 3, no extra extension or proposal types, basic credentials.
Capabilities own_leaf_capabilities() {
    Capabilities capabilities;
    capabilities.versions = {kProtocolVersion};
    capabilities.cipher_suites = {0x0001, 0x0002, 0x0003};
    capabilities.credentials = {kBasicCredential};
    return capabilities;
}

// Fills in identity and capabilities only. The encryption key and the leaf's signature are still
// missing: create adds them itself, join_external leaves them to prepare_update_path.
Result<LeafNode> fresh_leaf(const Signer& signer) {
    if (signer.credential == nullptr)
        return fail("signer without a credential");
    LeafNode leaf;
    leaf.signature_key.assign(signer.key.public_key.begin(), signer.key.public_key.end());
    leaf.credential = *signer.credential;
    leaf.capabilities = own_leaf_capabilities();
    return leaf;
}

// The PSK secret of a Welcome: every PSK it names must be an external one found in `held`.
Result<Bytes> welcome_psk_secret(const std::vector<PreSharedKeyId>& ids, std::span<const ExternalPsk> held) {
    std::vector<PskInput> inputs;
    for (const PreSharedKeyId& id : ids) {
        auto found = std::find_if(held.begin(), held.end(),
                                  [&](const ExternalPsk& psk) { return psk.id == id.psk_id; });
        if (id.type != PskType::external || found == held.end())
            return fail("welcome needs a pre-shared key this member does not hold");
        inputs.push_back(PskInput{id, found->secret});
    }
    // The result is held until the inputs are wiped, so that they are cleared when the derivation
    // fails as well.
    auto secret = derive_psk_secret(inputs);
    for (PskInput& input : inputs)
        wipe(input.psk);
    return secret;
}

Bytes encode_message(MlsMessage message) {
    return encode_mls_message(message);
}

} // namespace

// Stores the parts of one epoch as given, without checking that they belong together; that is up
// to the callers. The proposal store is not a parameter, so a new Group starts without pending
// proposals.
Group::Group(GroupContext context, RatchetTree tree, TreePrivateKeys keys, EpochSecrets secrets,
             SecretTree secret_tree, Bytes confirmation_tag, Bytes interim_transcript_hash,
             SenderRatchetConfig config)
    : context_(std::move(context)), tree_(std::move(tree)), keys_(std::move(keys)),
      secrets_(std::move(secrets)), secret_tree_(std::move(secret_tree)),
      confirmation_tag_(std::move(confirmation_tag)),
      interim_transcript_hash_(std::move(interim_transcript_hash)), config_(config) {}

// Makes a group of one: a tree with the creator at leaf 0, and epoch secrets derived from a random
// init secret with zero commit and PSK secrets, as there is no earlier epoch to build on.
Result<Group> Group::create(ByteView group_id, const Signer& signer, std::uint64_t now,
                            SenderRatchetConfig config) {
    LeafNode leaf = TW_TRY(fresh_leaf(signer));
    HpkeKeyPair encryption = generate_key_pair();
    // The key, source and lifetime must be in place before sign_leaf_node runs, because the
    // signature covers them.
    leaf.encryption_key = encryption.public_key;
    leaf.source = LeafNodeSource::key_package;
    leaf.lifetime = key_package_lifetime(now);
    TW_CHECK(sign_leaf_node(leaf, signer.key, std::nullopt));

    RatchetTree tree(std::move(leaf));
    GroupContext context;
    context.group_id.assign(group_id.begin(), group_id.end());
    context.tree_hash = root_tree_hash(tree);
    Bytes init_secret = crypto::random_bytes(crypto::kHashSize);
    EpochKeys keys =
        TW_TRY(advance_epoch(init_secret, zero_secret(), zero_secret(), encode_group_context(context)));
    wipe(init_secret);
    // No commit has been made yet, so the confirmed transcript hash is still at its initial value.
    // The tag and the interim hash are computed from it all the same, since the first commit
    // chains onto the interim hash.
    Bytes tag = confirmation_tag(keys.secrets.confirmation_key, context.confirmed_transcript_hash);
    Bytes interim = interim_transcript_hash(context.confirmed_transcript_hash, tag);
    SecretTree secret_tree = TW_TRY(SecretTree::create(keys.encryption_secret, tree.leaf_count(), config));
    return Group(std::move(context), std::move(tree), TreePrivateKeys(0, std::move(encryption.private_key)),
                 std::move(keys.secrets), std::move(secret_tree), std::move(tag), std::move(interim), config);
}

// Enters a group from a Welcome in stages, each unlocking the next: the init key opens the group
// secrets, these give the welcome secret, and that opens the GroupInfo. The tree is then checked
// against the GroupInfo, the epoch keys are derived and the confirmation tag is verified before a
// Group is built.
Result<Group> Group::join(const Welcome& welcome, const JoiningKeyPackage& key_package,
                          std::optional<ByteView> ratchet_tree, std::span<const ExternalPsk> psks,
                          SenderRatchetConfig config) {
    const KeyPackage& package = *key_package.package;
    GroupSecrets secrets = TW_TRY(open_group_secrets(welcome, key_package_ref(encode_key_package(package)),
                                                     key_package.init_private_key));
    Bytes psk_secret = TW_TRY(welcome_psk_secret(secrets.psks, psks));
    Bytes welcome_secret = TW_TRY(derive_welcome_secret(secrets.joiner_secret, psk_secret));
    // Not unwrapped at once, so that the welcome secret is wiped on the failure path too.
    auto info = open_group_info(welcome, welcome_secret);
    wipe(welcome_secret);
    if (!info)
        return std::unexpected(info.error());
    if (info->group_context.cipher_suite != kCipherSuite || info->group_context.version != kProtocolVersion)
        return fail("welcome for another cipher suite or version");

    RatchetTree tree = TW_TRY(tree_from(info->extensions, ratchet_tree));
    TW_CHECK(check_joined_tree(tree, *info));
    TW_CHECK(check_group_context_extensions(info->group_context.extensions, tree));
    // The Welcome does not tell the joiner its position. It is found by comparing whole leaves
    // with the one in this key package, signature included.
    std::optional<std::uint32_t> own;
    for (std::uint32_t leaf : tree.occupied_leaves())
        if (*tree.leaf(leaf) == package.leaf_node)
            own = leaf;
    if (!own)
        return fail("welcome's tree does not hold this key package");

    const GroupContext& context = info->group_context;
    // The result is unwrapped only after psk_secret has been wiped, so a failed derivation clears
    // it too.
    auto epoch_keys = epoch_from_joiner(secrets.joiner_secret, psk_secret, encode_group_context(context));
    wipe(psk_secret);
    EpochKeys keys = TW_TRY(std::move(epoch_keys));
    // A matching tag shows that the secrets derived here are those of the committer for this very
    // transcript.
    if (!verify_confirmation_tag(keys.secrets.confirmation_key, context.confirmed_transcript_hash,
                                 info->confirmation_tag))
        return fail("welcome confirmation tag does not verify");

    TreePrivateKeys private_keys(
        *own, Bytes(key_package.encryption_private_key.begin(), key_package.encryption_private_key.end()));
    // The path secret is optional. When the committer sent one, it supplies private keys for nodes
    // above the joiner's leaf; without it the joiner starts with its leaf key alone.
    if (secrets.path_secret)
        TW_CHECK(apply_welcome_path_secret(tree, info->signer, *secrets.path_secret, private_keys));
    // Compares the private keys gathered so far with the public keys in the tree. A mismatch shows
    // up here instead of at a later commit that could not be decrypted.
    TW_CHECK(private_keys.check_against(tree));

    Bytes interim = interim_transcript_hash(context.confirmed_transcript_hash, info->confirmation_tag);
    SecretTree secret_tree = TW_TRY(SecretTree::create(keys.encryption_secret, tree.leaf_count(), config));
    return Group(context, std::move(tree), std::move(private_keys), std::move(keys.secrets),
                 std::move(secret_tree), info->confirmation_tag, std::move(interim), config);
}

// Joins without an invitation by making a commit of its own against the published GroupInfo.
// Unlike join, it takes no separate tree, so the GroupInfo has to carry the ratchet tree as well
// as the external public key.
Result<Group::ExternalJoin> Group::join_external(const GroupInfo& info, const Signer& signer,
                                                 SenderRatchetConfig config) {
    RatchetTree tree = TW_TRY(tree_from(info.extensions, std::nullopt));
    TW_CHECK(check_joined_tree(tree, info));
    TW_CHECK(check_group_context_extensions(info.group_context.extensions, tree));
    std::optional<Bytes> external_pub = TW_TRY(find_external_pub(info.extensions));
    if (!external_pub)
        return fail("group info has no external public key");
    // Yields two halves: the KEM output goes into the commit, and the init secret stays here.
    // Members recover the same init secret from the KEM output with the private key derived from
    // their external secret.
    ExternalInit init = TW_TRY(external_init_sender(*external_pub));

    Commit commit;
    commit.proposals.emplace_back(Proposal{ExternalInitProposal{init.kem_output}});
    // If an earlier leaf has the same signature key, this is a rejoin, and the old leaf is removed
    // in the same commit. It must go before add_leaf below, because receivers apply removes first
    // and would otherwise place the joiner at a different leaf.
    for (std::uint32_t leaf : tree.occupied_leaves()) {
        if (tree.leaf(leaf)->signature_key ==
            Bytes(signer.key.public_key.begin(), signer.key.public_key.end())) {
            commit.proposals.emplace_back(Proposal{RemoveProposal{leaf}});
            tree.remove_leaf(leaf);
            break; // signature keys are unique in a valid tree
        }
    }
    LeafNode leaf = TW_TRY(fresh_leaf(signer));
    TW_CHECK(check_required_capabilities(info.group_context.extensions, leaf));
    // A placeholder until the path gives the leaf its keys; it only marks the position.
    const std::uint32_t own = tree.add_leaf(leaf);
    const GroupContext& current = info.group_context;
    // This has to come before provisional_context: it puts the new public keys into `tree`, and
    // the next context contains the hash of the tree with those keys.
    PreparedPath prepared = TW_TRY(prepare_update_path(tree, own, leaf, signer.key, current.group_id));
    GroupContext next = provisional_context(current, tree);
    // The last argument lists leaves added by this commit; an external commit adds none by
    // proposal, so it is empty.
    commit.path = TW_TRY(encrypt_update_path(tree, prepared, encode_group_context(next), {}));

    FramedContent content;
    content.group_id = current.group_id;
    content.epoch = current.epoch;
    // The joiner has no index in the current epoch, so 0 is sent, and receivers work out the leaf
    // with their own add_leaf.
    content.sender = Sender{SenderType::new_member_commit, 0};
    content.content_type = ContentType::commit;
    content.body = encode_commit(commit);
    AuthenticatedContent signed_content = TW_TRY(sign_framed_content(
        WireFormat::public_message, std::move(content), signer.key, encode_group_context(current)));

    // GroupInfo carries the confirmed hash and the tag but not the interim hash, so the interim
    // hash is rebuilt from these two.
    Bytes interim_before = interim_transcript_hash(current.confirmed_transcript_hash, info.confirmation_tag);
    next.confirmed_transcript_hash = confirmed_transcript_hash(interim_before, signed_content);
    EpochKeys keys = TW_TRY(
        advance_epoch(init.init_secret, prepared.commit_secret, zero_secret(), encode_group_context(next)));
    wipe(init.init_secret);
    // The tag can only be filled in now: its key comes from the new epoch, whose context includes
    // the transcript hash over the signed commit.
    signed_content.auth.confirmation_tag =
        confirmation_tag(keys.secrets.confirmation_key, next.confirmed_transcript_hash);
    // The joiner knows no membership key for the current epoch and passes an empty one.
    PublicMessage message = TW_TRY(protect_public(signed_content, {}, encode_group_context(current)));

    Bytes interim =
        interim_transcript_hash(next.confirmed_transcript_hash, signed_content.auth.confirmation_tag);
    SecretTree secret_tree = TW_TRY(SecretTree::create(keys.encryption_secret, tree.leaf_count(), config));
    Group group(std::move(next), std::move(tree), std::move(prepared.private_keys), std::move(keys.secrets),
                std::move(secret_tree), signed_content.auth.confirmation_tag, std::move(interim), config);
    // The returned group is already in the new epoch, and members follow only once they process
    // the message. If they take another commit instead, this group has nobody to talk to.
    return ExternalJoin{std::move(group), encode_message(MlsMessage{std::move(message)})};
}

// Builds a commit and the epoch after it without entering that epoch. Explicit removes and adds
// are strict and fail the call, while stored proposals that cannot be applied are left out. The
// result holds the message, a Welcome if anyone was added, and the next Group for the caller to
// adopt.
Result<CreatedCommit> Group::commit(const Signer& signer, std::span<const KeyPackage> adds,
                                    std::span<const std::uint32_t> removes, std::uint64_t now) {
    if (removed_)
        return fail("this member was removed from the group");
    Commit commit;
    RatchetTree tree = tree_;
    for (std::uint32_t leaf : removes) {
        if (leaf == own_leaf())
            return fail("a member cannot remove itself");
        // Two trees are consulted: tree_ tells whether the leaf was a member at all, the working
        // copy whether it is still there. With removes {3, 3} the second 3 passes here, as tree_
        // is unchanged, and then fails as removed twice.
        TW_TRY(member_leaf(leaf));
        if (tree.leaf(leaf) == nullptr)
            return fail("leaf removed twice");
        tree.remove_leaf(leaf);
        commit.proposals.emplace_back(Proposal{RemoveProposal{leaf}});
    }
    // Every member applies removes before adds, each in the commit's order, so the commit lists them so.
    for (const StoredProposal& stored : proposals_) {
        // Stored removes are skipped when they name this member, who cannot commit its own
        // removal, or a leaf that is already gone. Including either would make receivers refuse
        // the whole commit.
        const auto* remove = std::get_if<RemoveProposal>(&stored.proposal);
        if (remove == nullptr || remove->removed == own_leaf() || tree.leaf(remove->removed) == nullptr)
            continue;
        tree.remove_leaf(remove->removed);
        commit.proposals.emplace_back(ProposalRef{stored.ref});
    }
    std::vector<std::uint32_t> added;
    std::vector<const KeyPackage*> added_packages;
    for (const KeyPackage& package : adds) {
        // `added` and `added_packages` grow together, so entry i of both describes the same new
        // member. The Welcome loop below depends on this.
        added.push_back(tree.add_leaf(package.leaf_node));
        added_packages.push_back(&package);
        commit.proposals.emplace_back(Proposal{AddProposal{package}});
    }
    // The caller validated the key packages, their leaves' signatures included.
    TW_CHECK(validate_leaves_fit(tree, added));
    for (const StoredProposal& stored : proposals_) {
        const auto* add = std::get_if<AddProposal>(&stored.proposal);
        // A stored add that does not validate, for instance because of `now`, is passed over, so
        // that another member's proposal cannot block this commit.
        if (add == nullptr || !validate_key_package(add->key_package, now))
            continue;
        // The leaf is tried on a copy. If it does not fit, the copy is dropped, and the positions
        // given to later adds are the same as if it had never been tried.
        RatchetTree with_leaf = tree;
        const std::uint32_t leaf[1] = {with_leaf.add_leaf(add->key_package.leaf_node)};
        if (!validate_leaves_fit(with_leaf, leaf))
            continue;
        tree = std::move(with_leaf);
        added.push_back(leaf[0]);
        added_packages.push_back(&add->key_package);
        commit.proposals.emplace_back(ProposalRef{stored.ref});
    }

    // Starts from the member's current leaf, so its other fields carry over. A replacement
    // credential has to equal the current one for the commit to be accepted, since process_commit
    // refuses a committer whose credential changed.
    LeafNode leaf = *tree_.leaf(own_leaf());
    if (signer.credential != nullptr)
        leaf.credential = *signer.credential;
    PreparedPath prepared =
        TW_TRY(prepare_update_path(tree, own_leaf(), std::move(leaf), signer.key, context_.group_id));
    // Computed after prepare_update_path, so the tree hash includes the new path keys. Receivers
    // encrypt nothing but must rebuild this same context to decrypt.
    GroupContext next = provisional_context(context_, tree);
    // Leaves in `added` get no ciphertext in the path. New members receive their path secret
    // through the Welcome instead.
    commit.path = TW_TRY(encrypt_update_path(tree, prepared, encode_group_context(next), added));

    const Bytes current_context = encode_group_context(context_);
    FramedContent content;
    content.group_id = context_.group_id;
    content.epoch = context_.epoch;
    content.sender = Sender{SenderType::member, own_leaf()};
    content.content_type = ContentType::commit;
    content.body = encode_commit(commit);
    // Signed under the current context, not the next one, because receivers verify the commit
    // while still in the old epoch.
    AuthenticatedContent signed_content = TW_TRY(
        sign_framed_content(WireFormat::private_message, std::move(content), signer.key, current_context));

    // The order is fixed from here: the hash needs the signature, the epoch keys need the context
    // with that hash, and the tag needs the epoch's confirmation key.
    next.confirmed_transcript_hash = confirmed_transcript_hash(interim_transcript_hash_, signed_content);
    const Bytes next_context = encode_group_context(next);
    // The current epoch's init secret links the epochs: the next keys depend on it as well as on
    // the fresh commit secret.
    EpochKeys keys =
        TW_TRY(advance_epoch(secrets_.init_secret, prepared.commit_secret, zero_secret(), next_context));
    signed_content.auth.confirmation_tag =
        confirmation_tag(keys.secrets.confirmation_key, next.confirmed_transcript_hash);
    // Encrypting uses a key from this group's own secret_tree_, so that member changes even if the
    // commit is never adopted. The tree, keys and context were only worked on as copies.
    PrivateMessage message =
        TW_TRY(protect_private(signed_content, secret_tree_, secrets_.sender_data_secret));

    CreatedCommit out;
    out.message = encode_message(MlsMessage{std::move(message)});
    // The Welcome describes the next epoch: new context, new tree and the tag just made. The
    // signature comes last, after the other fields are filled.
    if (!added.empty()) {
        GroupInfo info;
        info.group_context = next;
        info.extensions.push_back(ratchet_tree_extension(tree));
        info.confirmation_tag = signed_content.auth.confirmation_tag;
        info.signer = own_leaf();
        TW_CHECK(sign_group_info(info, signer.key));
        std::vector<WelcomeRecipient> recipients;
        for (std::size_t i = 0; i < added.size(); ++i)
            recipients.push_back(WelcomeRecipient{key_package_ref(encode_key_package(*added_packages[i])),
                                                  added_packages[i]->init_key,
                                                  prepared.path_secret_for(added[i])});
        Welcome welcome = TW_TRY(seal_welcome(info, keys.joiner_secret, keys.welcome_secret, recipients));
        // Path secrets are optional per recipient, and those present are wiped once the Welcome
        // has been sealed.
        for (WelcomeRecipient& recipient : recipients)
            if (recipient.path_secret)
                wipe(*recipient.path_secret);
        out.welcome = encode_message(MlsMessage{std::move(welcome)});
    }
    Bytes interim =
        interim_transcript_hash(next.confirmed_transcript_hash, signed_content.auth.confirmation_tag);
    SecretTree secret_tree = TW_TRY(SecretTree::create(keys.encryption_secret, tree.leaf_count(), config_));
    // This object stays in its epoch until the caller replaces it with `next`. The new Group has
    // an empty proposal store, so proposals left out of the commit are not carried over.
    out.next = std::make_unique<Group>(
        Group(std::move(next), std::move(tree), std::move(prepared.private_keys), std::move(keys.secrets),
              std::move(secret_tree), signed_content.auth.confirmation_tag, std::move(interim), config_));
    return out;
}

// The pointer refers to a leaf inside tree_, so it must not be kept across a processed commit,
// which replaces the tree.
Result<const LeafNode*> Group::member_leaf(std::uint32_t leaf_index) const {
    const LeafNode* leaf = tree_.leaf(leaf_index);
    if (leaf == nullptr)
        return fail("no member at this leaf");
    return leaf;
}

Result<Processed> Group::process(const MlsMessage& message, std::uint64_t now) {
    if (removed_)
        return fail("this member was removed from the group");
    // A message that fails changes nothing: decryption takes its key out of the secret tree, so a forged
    // ciphertext would otherwise destroy the key of the genuine message.
    SecretTree before = secret_tree_.snapshot();
    // Restoring the secret tree is enough to undo a failure, because process_message and
    // process_commit change the other members only after their last step that can fail. A new
    // early return has to come before those assignments.
    auto processed = process_message(message, now);
    if (!processed)
        secret_tree_ = std::move(before);
    return processed;
}

Result<Processed> Group::process_message(const MlsMessage& message, std::uint64_t now) {
    const Bytes current_context = encode_group_context(context_);
    AuthenticatedContent content;
    if (const auto* pub = std::get_if<PublicMessage>(&message.body)) {
        // Both values must match exactly: a message from an earlier epoch is refused, as is one
        // from an epoch this member has not reached yet.
        if (pub->content.group_id != context_.group_id || pub->content.epoch != context_.epoch)
            return fail("message is not for this group's epoch");
        content = TW_TRY(unprotect_public(*pub, secrets_.membership_key, current_context));
    } else if (const auto* priv = std::get_if<PrivateMessage>(&message.body)) {
        if (priv->group_id != context_.group_id || priv->epoch != context_.epoch)
            return fail("message is not for this group's epoch");
        content = TW_TRY(unprotect_private(*priv, secret_tree_, secrets_.sender_data_secret));
    } else {
        return fail("not a group message");
    }

    const Sender& sender = content.content.sender;
    // The sender's index is only a claim until the signature verifies under the key stored at that
    // leaf.
    if (sender.type == SenderType::member) {
        const LeafNode* leaf = TW_TRY(member_leaf(sender.index));
        TW_CHECK(verify_framed_content(content, leaf->signature_key, current_context));
    } else if (sender.type != SenderType::new_member_commit) {
        return fail("sender type not accepted by this group");
    }

    switch (content.content.content_type) {
    case ContentType::application:
        return Processed{ProcessedApplication{content.content.body, sender.index}};
    case ContentType::proposal: {
        Proposal proposal = TW_TRY(decode_proposal(content.content.body));
        codec::Writer encoded;
        // The reference is a hash over the complete authenticated content, signature included, not
        // over the proposal alone. Members must therefore encode it identically to recognise it in
        // a later commit.
        write_authenticated_content(encoded, content);
        // Stored without checking whether the group supports its type; that is decided when a
        // commit refers to it. The store is emptied at the next epoch.
        proposals_.push_back(StoredProposal{proposal_ref(encoded.bytes()), std::move(proposal), sender});
        return Processed{ProcessedProposal{}};
    }
    case ContentType::commit:
        return Processed{TW_TRY(process_commit(content, now))};
    }
    return fail("unknown content type");
}

// Takes in another member's or a joiner's commit. It resolves and checks the proposals against the
// old tree, applies them to a copy, derives the next epoch and verifies its tag, and only then
// overwrites the group's state.
Result<ProcessedCommit> Group::process_commit(const AuthenticatedContent& content, std::uint64_t now) {
    const Sender& sender = content.content.sender;
    const bool external = sender.type == SenderType::new_member_commit;
    // The path holds no ciphertext for its own committer, so this member could not derive the
    // commit secret from it. It already has the result as `next` from commit.
    if (!external && sender.index == own_leaf())
        return fail("commit from this member itself: merge the pending commit instead");
    Commit commit = TW_TRY(decode_commit(content.content.body));

    // Proposals by value or from the store, each with its sender.
    std::vector<std::pair<const Proposal*, Sender>> proposals;
    // These pointers lead into `commit` and proposals_, as do `adds` and `external_init` later.
    // Neither container may change until the last of them has been used, which is why proposals_
    // is cleared at the end.
    for (const ProposalOrRef& item : commit.proposals) {
        if (const auto* proposal = std::get_if<Proposal>(&item)) {
            proposals.emplace_back(proposal, sender);
            continue;
        }
        if (external)
            return fail("external commit with a proposal by reference");
        const Bytes& ref = std::get<ProposalRef>(item).value;
        auto stored = std::find_if(proposals_.begin(), proposals_.end(),
                                   [&](const StoredProposal& p) { return p.ref == ref; });
        if (stored == proposals_.end())
            return fail("commit refers to an unknown proposal");
        proposals.emplace_back(&stored->proposal, stored->sender);
    }

    // Validation and application (§12.2, §12.4.2): removes first, then adds.
    RatchetTree tree = tree_;
    std::vector<std::uint32_t> removed;
    std::vector<const AddProposal*> adds;
    const ExternalInitProposal* external_init = nullptr;
    // This pass only collects and checks, leaving the tree alone, so the order in which removes
    // and adds are mixed in the commit does not affect the checks.
    for (const auto& [proposal, proposer] : proposals) {
        switch (proposal_type(*proposal)) {
        case ProposalType::remove: {
            std::uint32_t leaf = std::get<RemoveProposal>(*proposal).removed;
            if (tree_.leaf(leaf) == nullptr)
                return fail("remove of a leaf that is not a member");
            if (std::find(removed.begin(), removed.end(), leaf) != removed.end())
                return fail("leaf removed twice");
            if (!external && leaf == sender.index)
                return fail("committer removes itself");
            removed.push_back(leaf);
            break;
        }
        case ProposalType::add:
            if (external)
                return fail("external commit with an add proposal");
            adds.push_back(&std::get<AddProposal>(*proposal));
            break;
        case ProposalType::external_init:
            // All three conditions are needed: the commit is external, this is its first external
            // init, and the proposal comes from the joiner.
            if (!external || external_init != nullptr || proposer.type != SenderType::new_member_commit)
                return fail("external init outside a single external commit");
            external_init = &std::get<ExternalInitProposal>(*proposal);
            break;
        default:
            return fail("proposal type not supported by this group: " +
                        std::to_string(static_cast<std::uint16_t>(proposal_type(*proposal))));
        }
    }
    if (external && (external_init == nullptr || removed.size() > 1))
        return fail("external commit needs one external init and at most one remove");
    // A removed member knows the old secrets, so a remove needs a path with fresh ones. An empty
    // commit exists only to renew keys and needs one too. A commit with nothing but adds, say two
    // of them, may come without a path.
    const bool path_required = external || !removed.empty() || proposals.empty();
    if (path_required && !commit.path)
        return fail("commit without the path it requires");
    // A joiner may only replace its own earlier leaf: same credential and same signature key, so one
    // device cannot evict another device of the same identity.
    if (external) {
        for (std::uint32_t leaf : removed) {
            const LeafNode& earlier = *tree_.leaf(leaf);
            if (earlier.credential != commit.path->leaf_node.credential)
                return fail("external commit removes a member of another identity");
            if (earlier.signature_key != commit.path->leaf_node.signature_key)
                return fail("external commit removes a leaf with another signature key");
        }
    }

    // Determined before any removal, from the collected indices, because the flow splits below
    // when this member is among them.
    const bool self_removed = std::find(removed.begin(), removed.end(), own_leaf()) != removed.end();
    for (std::uint32_t leaf : removed)
        tree.remove_leaf(leaf);
    std::vector<std::uint32_t> added;
    // Positions depend on the order of the add_leaf calls, so adds are applied exactly as the
    // commit lists them; the committer did the same.
    for (const AddProposal* add : adds) {
        TW_CHECK(validate_key_package(add->key_package, now));
        added.push_back(tree.add_leaf(add->key_package.leaf_node));
    }
    // validate_key_package verified the leaves' signatures and capabilities.
    TW_CHECK(validate_leaves_fit(tree, added));

    std::uint32_t committer = sender.index;
    if (external) {
        // With the removes already applied, this gives the same position that join_external got,
        // as it also removed its old leaf before adding. The signature can be checked only here,
        // since the joiner's key is in the path's leaf and not in the group's tree.
        committer = tree.add_leaf(commit.path->leaf_node);
        TW_CHECK(verify_framed_content(content, commit.path->leaf_node.signature_key,
                                       encode_group_context(context_)));
    }

    if (!external && commit.path) {
        // Compared with the leaf in tree_, which still shows the state before this commit. The
        // identity has to stay the same, while the encryption key has to be new for the commit to
        // renew the leaf's secret.
        const LeafNode& before = *tree_.leaf(committer);
        if (commit.path->leaf_node.credential != before.credential)
            return fail("committer's credential changed");
        if (commit.path->leaf_node.encryption_key == before.encryption_key)
            return fail("committer's leaf keeps its encryption key");
    }

    GroupContext next = context_;
    next.epoch += 1;
    if (self_removed) {
        // Without a leaf there is no commit secret: only the commit's public effects are taken in.
        if (commit.path)
            TW_CHECK(merge_update_path(tree, committer, *commit.path, context_.group_id));
        next.tree_hash = root_tree_hash(tree);
        next.confirmed_transcript_hash = confirmed_transcript_hash(interim_transcript_hash_, content);
        keys_.prune(tree); // the own leaf and its direct path are blank now: every key goes
        context_ = std::move(next);
        tree_ = std::move(tree);
        proposals_.clear();
        // From now on commit, process, encrypt, export_secret and group_info fail at their first
        // check. The context and tree still move to the epoch that removed this member.
        removed_ = true;
        return ProcessedCommit{context_.epoch, true};
    }
    // Decryption works on a copy of the private keys. If a later check fails, keys_ still matches
    // the old tree.
    TreePrivateKeys keys = keys_;
    Bytes commit_secret = zero_secret();
    if (commit.path) {
        // Mirrors the committer's order: first the path's public keys go into the tree, then the
        // tree is hashed, and then the path is decrypted under that context. With a different
        // order the context would differ and decryption would fail.
        TW_CHECK(merge_update_path(tree, committer, *commit.path, context_.group_id));
        next.tree_hash = root_tree_hash(tree);
        DecryptedPath path = TW_TRY(
            decrypt_update_path(tree, committer, *commit.path, keys, encode_group_context(next), added));
        commit_secret = std::move(path.commit_secret);
    } else {
        // With no path the commit secret stays at zero, and the new epoch's keys differ from the
        // old through the init secret and the context.
        next.tree_hash = root_tree_hash(tree);
        keys.prune(tree);
    }

    Bytes init_secret;
    // The joiner could not know the group's init secret, so an external commit replaces it with
    // one both sides derive: the joiner from the external public key, members from the private key
    // belonging to this epoch's external secret.
    if (external_init) {
        HpkeKeyPair external_keys = TW_TRY(external_key_pair(secrets_.external_secret));
        init_secret = TW_TRY(external_init_receiver(external_keys.private_key, external_init->kem_output));
        wipe(external_keys.private_key);
    } else {
        init_secret = secrets_.init_secret;
    }
    next.confirmed_transcript_hash = confirmed_transcript_hash(interim_transcript_hash_, content);
    // The error is looked at only after both input secrets have been wiped, so they are cleared in
    // either case.
    auto epoch_keys = advance_epoch(init_secret, commit_secret, zero_secret(), encode_group_context(next));
    wipe(init_secret);
    wipe(commit_secret);
    if (!epoch_keys)
        return std::unexpected(epoch_keys.error());
    // Last proof that this member reached the same epoch as the committer: any difference in tree,
    // transcript or secrets gives another confirmation key or hash, and the tag fails.
    if (!verify_confirmation_tag(epoch_keys->secrets.confirmation_key, next.confirmed_transcript_hash,
                                 content.auth.confirmation_tag))
        return fail("commit confirmation tag does not verify");
    SecretTree secret_tree =
        TW_TRY(SecretTree::create(epoch_keys->encryption_secret, tree.leaf_count(), config_));

    // Nothing from here on returns an error, so the group moves to the new epoch as a whole. The
    // interim hash is computed first, because `next` is moved away below.
    interim_transcript_hash_ =
        interim_transcript_hash(next.confirmed_transcript_hash, content.auth.confirmation_tag);
    confirmation_tag_ = content.auth.confirmation_tag;
    context_ = std::move(next);
    tree_ = std::move(tree);
    keys_ = std::move(keys);
    EpochSecrets past = std::move(secrets_); // wiped as it goes
    secrets_ = std::move(epoch_keys->secrets);
    secret_tree_ = std::move(secret_tree);
    // Stored proposals belong to the epoch that has just ended, whether or not this commit used
    // them.
    proposals_.clear();
    return ProcessedCommit{context_.epoch, false};
}

Result<Bytes> Group::encrypt(const Signer& signer, ByteView plaintext, ByteView authenticated_data) {
    if (removed_)
        return fail("this member was removed from the group");
    // The ciphertext (plaintext, its length prefix, signature and AEAD tag) must fit an opaque<V>
    // length; the margin covers that framing.
    constexpr std::size_t kMaxPlaintext = codec::kMaxVarint - 1024;
    if (plaintext.size() > kMaxPlaintext || authenticated_data.size() > kMaxPlaintext)
        return fail("message too large to send");
    FramedContent content;
    content.group_id = context_.group_id;
    content.epoch = context_.epoch;
    content.sender = Sender{SenderType::member, own_leaf()};
    content.authenticated_data.assign(authenticated_data.begin(), authenticated_data.end());
    content.content_type = ContentType::application;
    content.body.assign(plaintext.begin(), plaintext.end());
    AuthenticatedContent signed_content = TW_TRY(sign_framed_content(
        WireFormat::private_message, std::move(content), signer.key, encode_group_context(context_)));
    // Uses up a key in the secret tree, so the group's state differs after each message and a
    // saved copy made before it is out of date.
    PrivateMessage message =
        TW_TRY(protect_private(signed_content, secret_tree_, secrets_.sender_data_secret));
    return encode_message(MlsMessage{std::move(message)});
}

Result<Bytes> Group::export_secret(std::string_view label, ByteView context, std::size_t length) const {
    if (removed_)
        return fail("this member was removed from the group");
    // The qualifier is needed: inside the class the plain name finds this member function and
    // hides the free one.
    return mls::export_secret(secrets_.exporter_secret, label, context, length);
}

Result<GroupInfo> Group::group_info(const Signer& signer) const {
    if (removed_)
        return fail("this member was removed from the group");
    GroupInfo info;
    info.group_context = context_;
    info.extensions.push_back(ratchet_tree_extension(tree_));
    // The key pair is derived again from the external secret, and only its public half is
    // published. Members derive the private half in the same way when an external commit arrives.
    HpkeKeyPair external = TW_TRY(external_key_pair(secrets_.external_secret));
    wipe(external.private_key);
    info.extensions.push_back(external_pub_extension(external.public_key));
    info.confirmation_tag = confirmation_tag_;
    info.signer = own_leaf();
    TW_CHECK(sign_group_info(info, signer.key));
    return info;
}

// Saves the whole state in an order that read must follow exactly, as the fields carry no tags.
// The output contains private keys and epoch secrets. The ratchet config is not saved, so read
// takes it from its caller.
void Group::write(codec::Writer& out) const {
    write_group_context(out, context_);
    tree_.write(out);
    keys_.write(out);
    write_epoch_secrets(out, secrets_);
    secret_tree_.write(out);
    out.opaque(confirmation_tag_);
    out.opaque(interim_transcript_hash_);
    out.vector([&](codec::Writer& items) {
        for (const StoredProposal& stored : proposals_) {
            items.opaque(stored.ref);
            write_proposal(items, stored.proposal);
            write_sender(items, stored.sender);
        }
    });
    out.u8(removed_ ? 1 : 0);
}

Result<Group> Group::read(codec::Reader& in, SenderRatchetConfig config) {
    GroupContext context = TW_TRY(read_group_context(in));
    RatchetTree tree = TW_TRY(RatchetTree::read(in));
    TreePrivateKeys keys = TW_TRY(TreePrivateKeys::read(in));
    EpochSecrets secrets = TW_TRY(read_epoch_secrets(in));
    SecretTree secret_tree = TW_TRY(SecretTree::read(in, config));
    Bytes tag = TW_TRY(in.opaque());
    Bytes interim = TW_TRY(in.opaque());
    Group group(std::move(context), std::move(tree), std::move(keys), std::move(secrets),
                std::move(secret_tree), std::move(tag), std::move(interim), config);
    codec::Reader items = TW_TRY(in.vector());
    while (!items.empty()) {
        // Braced initialisation evaluates its parts from left to right, so ref, proposal and
        // sender are read in the order written. A constructor call with parentheses would not
        // guarantee that.
        StoredProposal stored{TW_TRY(items.opaque()), TW_TRY(read_proposal(items)),
                              TW_TRY(read_sender(items))};
        group.proposals_.push_back(std::move(stored));
    }
    std::uint8_t removed = TW_TRY(in.u8());
    if (removed > 1)
        return fail("group state damaged");
    group.removed_ = removed == 1;
    // An active member needs a leaf in the tree, since other methods dereference it without a
    // check. A removed one has none, so the test is skipped for it.
    if (!group.removed_ && group.tree_.leaf(group.keys_.leaf_index()) == nullptr)
        return fail("group state damaged");
    return group;
}

} // namespace tw::mls
