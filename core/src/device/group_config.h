// The configuration every group of this device is created or joined with, stored beside the group.
#pragma once

#include "mls/secret_tree.h"
#include "util/bytes.h"
#include "util/result.h"

#include <cstdint>

namespace tw::device {

enum class WireFormatPolicy : std::uint8_t { always_plaintext = 0, always_ciphertext = 1, mixed = 2 };

struct GroupJoinConfig {
    WireFormatPolicy outgoing = WireFormatPolicy::always_ciphertext;
    WireFormatPolicy incoming = WireFormatPolicy::mixed;
    bool ratchet_tree_extension = true;
    std::uint32_t padding = 0;
    std::uint32_t past_epochs_kept = 0;
    mls::SenderRatchetConfig sender_ratchet{5, 1000};
    std::uint32_t resumption_psks_kept = 0;
};

// Outgoing always ciphertext and incoming mixed: what `process` requires before it handles a message.
bool has_current_wire_formats(const GroupJoinConfig& config);

Bytes encode_group_config(const GroupJoinConfig& config);
Result<GroupJoinConfig> decode_group_config(ByteView value);

} // namespace tw::device
