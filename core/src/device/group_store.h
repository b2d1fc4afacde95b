// One group's entries in the device's storage: its state, its configuration and the pending commit.
#pragma once

#include "device/group_config.h"
#include "device/storage.h"
#include "mls/group.h"
#include "util/bytes.h"
#include "util/result.h"

#include <optional>

namespace tw::device {

struct StoredGroup {
    mls::Group group;
    GroupJoinConfig config;
};

// Nothing when the group is not held; a failure when its entries cannot be read.
Result<std::optional<StoredGroup>> load_group(const Storage& storage, ByteView group_id);
// As load_group, with "unknown chat group" when the group is not held.
Result<StoredGroup> load_known_group(const Storage& storage, ByteView group_id);

void save_group_state(Storage& storage, const mls::Group& group);
void save_group_config(Storage& storage, ByteView group_id, const GroupJoinConfig& config);

// The state the group moves to once this device's pending commit is merged.
Result<std::optional<mls::Group>> load_pending_commit(const Storage& storage, ByteView group_id,
                                                      const GroupJoinConfig& config);
void save_pending_commit(Storage& storage, const mls::Group& next);
void remove_pending_commit(Storage& storage, ByteView group_id);

// Deletes every entry of the group.
void remove_group(Storage& storage, ByteView group_id);

} // namespace tw::device
