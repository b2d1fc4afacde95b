/*
 * Keeps a group's state, configuration and pending commit as separate storage entries, keyed by
 * entry kind and group id. The state entry decides whether a group is held. Loading then needs the
 * configuration, decoded first because reading a group takes its sender ratchet settings. State
 * and configuration are saved by separate calls, and both must be stored before the group can be
 * loaded.
 */
#include "device/group_store.h"

#include "codec/tls.h"
#include "device/core_error.h"
#include "device/storage_layout.h"

namespace tw::device {
namespace {

Bytes key(GroupEntry entry, ByteView group_id) {
    return group_entry_key(entry, group_id);
}

Result<mls::Group> read_group(ByteView value, const GroupJoinConfig& config) {
    return codec::decode_all<mls::Group>(
        value, [&](codec::Reader& in) { return mls::Group::read(in, config.sender_ratchet); });
}

Bytes write_group(const mls::Group& group) {
    codec::Writer out(codec::Writer::Contents::secret);
    group.write(out);
    return out.take();
}

} // namespace

Result<std::optional<StoredGroup>> load_group(const Storage& storage, ByteView group_id) {
    auto state = storage.get(key(GroupEntry::state, group_id));
    // A missing state is an ordinary empty result, while a state without its configuration is a
    // failure.
    if (!state)
        return std::optional<StoredGroup>();
    auto config_value = storage.get(key(GroupEntry::config, group_id));
    if (!config_value)
        return fail("group configuration is missing");
    GroupJoinConfig config = TW_TRY(decode_group_config(*config_value));
    mls::Group group = TW_TRY(read_group(*state, config));
    return std::optional<StoredGroup>(StoredGroup{std::move(group), config});
}

Result<StoredGroup> load_known_group(const Storage& storage, ByteView group_id) {
    std::optional<StoredGroup> stored = TW_TRY(load_group(storage, group_id));
    if (!stored)
        return fail(std::string(kUnknownGroup));
    return std::move(*stored);
}

void save_group_state(Storage& storage, const mls::Group& group) {
    storage.put(key(GroupEntry::state, group.group_id()), write_group(group));
}

void save_group_config(Storage& storage, ByteView group_id, const GroupJoinConfig& config) {
    storage.put(key(GroupEntry::config, group_id), encode_group_config(config));
}

// The pending entry carries no configuration of its own, so the caller passes the one loaded with
// the group.
Result<std::optional<mls::Group>> load_pending_commit(const Storage& storage, ByteView group_id,
                                                      const GroupJoinConfig& config) {
    auto value = storage.get(key(GroupEntry::pending_commit, group_id));
    if (!value)
        return std::optional<mls::Group>();
    return std::optional<mls::Group>(TW_TRY(read_group(*value, config)));
}

// The key depends on the group id alone, so a second pending commit replaces the first.
void save_pending_commit(Storage& storage, const mls::Group& next) {
    storage.put(key(GroupEntry::pending_commit, next.group_id()), write_group(next));
}

void remove_pending_commit(Storage& storage, ByteView group_id) {
    storage.remove(key(GroupEntry::pending_commit, group_id));
}

void remove_group(Storage& storage, ByteView group_id) {
    // A new GroupEntry kind must be added to this list, or its entry would outlive the group.
    // Kinds that were not stored are skipped harmlessly.
    for (GroupEntry entry : {GroupEntry::state, GroupEntry::config, GroupEntry::pending_commit})
        storage.remove(key(entry, group_id));
}

} // namespace tw::device
