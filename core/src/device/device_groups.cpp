// The Device's group operations over mls::Group and the group entries of its storage.
#include "device/core_error.h"
#include "device/device.h"
#include "device/group_store.h"
#include "mls/credential.h"
#include "mls/group.h"
#include "mls/key_package.h"
#include "mls/mls_message.h"
#include "util/clock.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <variant>

namespace tw::device {
namespace {

// Stored beside a group when it is created or joined, and again by process when the stored
// configuration no longer has the current wire formats. Its sender_ratchet is also handed to
// mls::Group, so the group in memory and its stored configuration agree.
const GroupJoinConfig kGroupJoinConfig{};
constexpr std::string_view kGroupExists = "a group with this id already exists";

// The Signer keeps a pointer to the credential, not a copy. Callers therefore hold the credential
// in a named local that outlives the call using the signer.
mls::Signer signer_of(const SignatureKeyPair& pair, const mls::Credential& credential) {
    return mls::Signer{pair.private_key, pair.public_key, &credential};
}

Result<mls::MlsMessage> decode_message(ByteView bytes) {
    auto message = mls::decode_mls_message(bytes);
    // The decoder's own error is dropped, so callers see one text for every malformed message.
    if (!message)
        return fail(std::string(kUnreadableMessage));
    return message;
}

// A bare KeyPackage using every byte, then validated.
Result<mls::KeyPackage> decode_valid_key_package(ByteView bytes) {
    auto package = mls::decode_key_package(bytes);
    if (!package)
        return fail(std::string(kUnreadableMessage));
    // Unlike a decoding error, a validation error is passed on with its own text. The check uses
    // the current time, so the same bytes can pass now and fail later.
    TW_CHECK(mls::validate_key_package(*package, now_seconds()));
    return package;
}

// leaf_index must name an occupied leaf, since the pointer is used without a null check;
// current_members takes its indexes from occupied_leaves. The Member holds its own copies and may
// outlive the tree.
Member member_at(const mls::RatchetTree& tree, std::uint32_t leaf_index) {
    const mls::LeafNode* leaf = tree.leaf(leaf_index);
    return Member{leaf->credential.identity, leaf->signature_key};
}

std::vector<Member> current_members(const mls::Group& group) {
    std::vector<Member> members;
    for (std::uint32_t leaf : group.tree().occupied_leaves())
        members.push_back(member_at(group.tree(), leaf));
    return members;
}

// An external sender's proposal to join: this system never acts on one.
bool is_external_join_proposal(const mls::MlsMessage& message) {
    const auto* pub = std::get_if<mls::PublicMessage>(&message.body);
    return pub != nullptr && pub->content.sender.type == mls::SenderType::new_member_proposal;
}

// The message must be a PublicMessage or a PrivateMessage, as process checks beforehand; for
// another kind std::get would throw. The reference points into the message and lives only as long
// as it does.
const Bytes& message_group_id(const mls::MlsMessage& message) {
    if (const auto* pub = std::get_if<mls::PublicMessage>(&message.body))
        return pub->content.group_id;
    return std::get<mls::PrivateMessage>(message.body).group_id;
}

Result<void> refuse_if_removed(const mls::Group& group) {
    if (group.removed())
        return fail("this member was removed from the group");
    return {};
}

} // namespace

Result<void> Device::create_group(ByteView group_id) {
    // A group this device was removed from still counts as existing here, so forget_group has to
    // come first. A stored group that cannot be read ends the call with its own error instead of
    // being overwritten.
    if (TW_TRY(load_group(storage_, group_id)))
        return fail(std::string(kGroupExists));
    const mls::Credential credential = mls::basic_credential(identity_);
    mls::Group group = TW_TRY(mls::Group::create(group_id, signer_of(signer_, credential), now_seconds(),
                                                 kGroupJoinConfig.sender_ratchet));
    save_group_config(storage_, group_id, kGroupJoinConfig);
    save_group_state(storage_, group);
    return {};
}

Result<void> Device::forget_group(ByteView group_id) {
    auto stored = load_group(storage_, group_id);
    // A group that is not stored is a success, so forgetting twice does no harm, but one that
    // fails to load is an error and stays in storage.
    if (!stored)
        return std::unexpected(stored.error());
    if (*stored)
        remove_group(storage_, group_id);
    return {};
}

// Prepares a commit without entering its epoch: the group after the commit is only filed as
// pending until merge_pending_commit adopts it or discard_pending_commit drops it. Every key
// package is decoded and validated before anything is written, so one bad package fails the whole
// call.
Result<AddedMembers> Device::add_members(ByteView group_id, std::span<const Bytes> key_packages) {
    StoredGroup stored = TW_TRY(load_known_group(storage_, group_id));
    std::vector<mls::KeyPackage> adds;
    for (const Bytes& encoded : key_packages)
        adds.push_back(TW_TRY(decode_valid_key_package(encoded)));
    if (TW_TRY(load_pending_commit(storage_, group_id, stored.config)))
        return fail("the group already has a pending commit");
    const mls::Credential credential = mls::basic_credential(identity_);
    // The empty argument is the list of leaves to remove; remove_members fills that one and leaves
    // the additions empty.
    mls::CreatedCommit commit =
        TW_TRY(stored.group.commit(signer_of(signer_, credential), adds, {}, now_seconds()));
    if (!commit.welcome)
        return fail("commit adding members made no welcome");
    // The current group and the one after the commit are stored separately, so messages of the
    // present epoch can still be handled while the commit is pending.
    save_group_state(storage_, stored.group);
    save_pending_commit(storage_, *commit.next);
    return AddedMembers{std::move(commit.message), std::move(*commit.welcome)};
}

Result<Bytes> Device::remove_members(ByteView group_id, std::span<const Bytes> signature_keys) {
    StoredGroup stored = TW_TRY(load_known_group(storage_, group_id));
    std::vector<std::uint32_t> leaves;
    for (std::uint32_t leaf : stored.group.tree().occupied_leaves()) {
        const Bytes& key = stored.group.tree().leaf(leaf)->signature_key;
        // This device's own key is skipped, and requested keys that match no leaf are ignored.
        // Asking for its own key, one member's and an unknown one removes one leaf; asking only
        // for its own leaves the list empty and fails below.
        if (key != signer_.public_key &&
            std::find(signature_keys.begin(), signature_keys.end(), key) != signature_keys.end())
            leaves.push_back(leaf);
    }
    if (leaves.empty())
        return fail(std::string(kNoSuchMembers));
    if (TW_TRY(load_pending_commit(storage_, group_id, stored.config)))
        return fail("the group already has a pending commit");
    const mls::Credential credential = mls::basic_credential(identity_);
    mls::CreatedCommit commit =
        TW_TRY(stored.group.commit(signer_of(signer_, credential), {}, leaves, now_seconds()));
    save_group_state(storage_, stored.group);
    save_pending_commit(storage_, *commit.next);
    return std::move(commit.message);
}

Result<std::uint64_t> Device::merge_pending_commit(ByteView group_id) {
    StoredGroup stored = TW_TRY(load_known_group(storage_, group_id));
    TW_CHECK(refuse_if_removed(stored.group));
    std::optional<mls::Group> next = TW_TRY(load_pending_commit(storage_, group_id, stored.config));
    // Nothing pending is not an error: the current epoch is returned. With a commit pending at
    // epoch 4 the first call returns 5, and a repeated call returns 5 again.
    if (!next)
        return stored.group.epoch();
    // The next group replaces the current one under the same id, and only then is the pending
    // entry dropped.
    save_group_state(storage_, *next);
    remove_pending_commit(storage_, group_id);
    return next->epoch();
}

Result<void> Device::discard_pending_commit(ByteView group_id) {
    // Loaded only to check that the group is there and readable; the value itself is not used.
    TW_TRY(load_known_group(storage_, group_id));
    remove_pending_commit(storage_, group_id);
    return {};
}

Result<Bytes> Device::join(ByteView welcome_bytes) {
    mls::MlsMessage message = TW_TRY(decode_message(welcome_bytes));
    const auto* welcome = std::get_if<mls::Welcome>(&message.body);
    if (welcome == nullptr)
        return fail(std::string(kUnreadableMessage));

    // A Welcome carries one entry per new member, each naming a key package by its reference. The
    // first entry whose key package is filed here decides the outcome: an error after that point
    // ends the call, and later entries are not tried.
    for (const mls::EncryptedGroupSecrets& secrets : welcome->secrets) {
        const Bytes entry_key = key_package_key(secrets.new_member);
        auto entry = storage_.get(entry_key);
        if (!entry)
            continue;
        StoredKeyPackage filed = TW_TRY(decode_stored_key_package(*entry));
        mls::KeyPackage package = TW_TRY(mls::decode_key_package(filed.key_package));
        mls::JoiningKeyPackage joining{&package, filed.init_private_key, filed.encryption_private_key};
        auto group = mls::Group::join(*welcome, joining, std::nullopt, {}, kGroupJoinConfig.sender_ratchet);
        if (!group)
            return std::unexpected(group.error());
        // Only a group this device was removed from is replaced; one it is still in stays as it is, and
        // the key package is kept.
        std::optional<StoredGroup> held = TW_TRY(load_group(storage_, group->group_id()));
        if (held && !held->group.removed())
            return fail(std::string(kGroupExists));
        // Reached only when no group is held or the held one has removed this device. It must come
        // before the two saves, or it would delete what they write.
        remove_group(storage_, group->group_id());
        save_group_config(storage_, group->group_id(), kGroupJoinConfig);
        save_group_state(storage_, *group);
        // An ordinary key package is for one use, so its entry goes, private keys included, and
        // the same Welcome then finds no match for it. A last-resort package stays because further
        // Welcomes may use it. Removal waits until the group is saved, so a failed join keeps the
        // package.
        if (!mls::is_last_resort(package))
            storage_.remove(entry_key);
        return group->group_id();
    }
    return fail("welcome is for none of this device's key packages");
}

Result<Bytes> Device::group_info(ByteView group_id) const {
    StoredGroup stored = TW_TRY(load_known_group(storage_, group_id));
    const mls::Credential credential = mls::basic_credential(identity_);
    mls::GroupInfo info = TW_TRY(stored.group.group_info(signer_of(signer_, credential)));
    // Wrapped as a full MLS message because join_external decodes one and looks for a GroupInfo
    // inside it.
    return mls::encode_mls_message(mls::MlsMessage{std::move(info)});
}

Result<ExternalJoin> Device::join_external(ByteView group_info_bytes) {
    mls::MlsMessage message = TW_TRY(decode_message(group_info_bytes));
    const auto* info = std::get_if<mls::GroupInfo>(&message.body);
    if (info == nullptr)
        return fail(std::string(kUnreadableMessage));
    // A reference into message, which therefore has to stay alive and unmoved until the return.
    const Bytes& group_id = info->group_context.group_id;
    auto held = load_group(storage_, group_id);
    if (held && *held)
        return fail(std::string(kUnreadableMessage));

    const mls::Credential credential = mls::basic_credential(identity_);
    mls::Group::ExternalJoin joined = TW_TRY(
        mls::Group::join_external(*info, signer_of(signer_, credential), kGroupJoinConfig.sender_ratchet));
    remove_group(storage_, group_id);
    save_group_config(storage_, group_id, kGroupJoinConfig);
    // Saved as the current group at once, with no pending step as in add_members. The returned
    // commit still has to be sent, since the other members learn of the join from it.
    save_group_state(storage_, joined.group);
    return ExternalJoin{group_id, std::move(joined.message)};
}

Result<Bytes> Device::encrypt(ByteView group_id, ByteView plaintext) {
    StoredGroup stored = TW_TRY(load_known_group(storage_, group_id));
    const mls::Credential credential = mls::basic_credential(identity_);
    Bytes message = TW_TRY(stored.group.encrypt(signer_of(signer_, credential), plaintext));
    // Encrypting uses up a key of the sender ratchet. Without this save the next call would load
    // the old state and encrypt another message with the same key.
    save_group_state(storage_, stored.group);
    return message;
}

Result<ProcessResult> Device::process(ByteView message_bytes) {
    mls::MlsMessage message = TW_TRY(decode_message(message_bytes));
    // Welcomes, group infos and key packages are turned away here, which also meets the
    // precondition of message_group_id.
    if (!std::holds_alternative<mls::PublicMessage>(message.body) &&
        !std::holds_alternative<mls::PrivateMessage>(message.body))
        return fail(std::string(kUnreadableMessage));
    const Bytes group_id = message_group_id(message);
    StoredGroup stored = TW_TRY(load_known_group(storage_, group_id));
    if (!has_current_wire_formats(stored.config)) {
        save_group_config(storage_, group_id, kGroupJoinConfig);
        // Loaded again so that the message is handled with the new configuration's sender ratchet.
        stored = TW_TRY(load_known_group(storage_, group_id));
    }
    if (is_external_join_proposal(message))
        return fail(std::string(kUnreadableMessage));

    // Works on the loaded copy, so a message that fails leaves the stored group state unchanged.
    mls::Processed processed = TW_TRY(stored.group.process(message, now_seconds()));
    ProcessResult result;
    result.group_id = group_id;
    if (const auto* application = std::get_if<mls::ProcessedApplication>(&processed)) {
        result.kind = ProcessedKind::application;
        result.plaintext = application->plaintext;
        // The sender's leaf can be missing from the tree; the plaintext is then still returned,
        // with sender and sender_key empty.
        if (const mls::LeafNode* leaf = stored.group.tree().leaf(application->sender)) {
            result.sender = leaf->credential.identity;
            result.sender_key = leaf->signature_key;
        }
    } else if (const auto* commit = std::get_if<mls::ProcessedCommit>(&processed)) {
        result.kind = ProcessedKind::commit;
        result.epoch = commit->epoch;
        // The group has moved on: a commit of this device made for the old epoch can no longer apply.
        remove_pending_commit(storage_, group_id);
    } else {
        // Only the kind and the group id are reported for a proposal; epoch keeps its default of
        // 0.
        result.kind = ProcessedKind::proposal;
    }
    // Needed for all three kinds: an application message advances the receiving ratchet, a commit
    // changes the epoch, and a proposal must be remembered because a later commit may refer to it.
    save_group_state(storage_, stored.group);
    return result;
}

Result<std::uint64_t> Device::epoch(ByteView group_id) const {
    // Reads the stored current group, so a pending commit does not count until it is merged.
    return TW_TRY(load_known_group(storage_, group_id)).group.epoch();
}

Result<std::vector<Member>> Device::member_keys(ByteView group_id) const {
    return current_members(TW_TRY(load_known_group(storage_, group_id)).group);
}

Result<std::vector<Bytes>> Device::members(ByteView group_id) const {
    std::vector<Bytes> identities;
    // Follows the leaf order of member_keys, as member_signature_keys does, so equal positions in
    // the two lists mean the same member as long as the group does not change between the calls.
    for (Member& member : TW_TRY(member_keys(group_id)))
        identities.push_back(std::move(member.identity));
    return identities;
}

Result<std::vector<Bytes>> Device::member_signature_keys(ByteView group_id) const {
    std::vector<Bytes> keys;
    for (Member& member : TW_TRY(member_keys(group_id)))
        keys.push_back(std::move(member.signature_key));
    return keys;
}

Result<Member> Device::key_package_owner(ByteView key_package) const {
    // Works for a key package of any device, since storage is not consulted. The owner is reported
    // only after full validation, so an expired package gives an error.
    mls::KeyPackage package = TW_TRY(decode_valid_key_package(key_package));
    return Member{package.leaf_node.credential.identity, package.leaf_node.signature_key};
}

Result<Bytes> Device::export_secret(ByteView group_id, std::string_view label, std::uint32_t length) const {
    // Checked before the group is loaded, so a bad request gets this error even for an unknown
    // group. Label and length share the limit: a length of 64 passes, while 0 and 65 fail.
    if (label.empty() || label.size() > kExportMaxBytes || length == 0 || length > kExportMaxBytes)
        return fail(std::string(kBadExportRequest));
    StoredGroup stored = TW_TRY(load_known_group(storage_, group_id));
    // The empty argument is the exporter's context, so label and length alone tell apart the
    // secrets of one epoch. A new epoch gives different ones.
    return stored.group.export_secret(label, {}, length);
}

} // namespace tw::device
