/*
 * Turns a group's join configuration into a short run of bytes and back, and tests whether its
 * wire formats are the pair in current use. The encoder and decoder share one field order, with no
 * version or field tags, so a field added, moved or resized in one must change the same way in the
 * other.
 */
#include "device/group_config.h"

#include "codec/tls.h"

namespace tw::device {
namespace {

Result<WireFormatPolicy> read_policy(codec::Reader& in) {
    std::uint8_t value = TW_TRY(in.u8());
    // The bound relies on mixed being the highest enumerator and on the values having no gaps: 2
    // passes, 3 fails before the cast.
    if (value > static_cast<std::uint8_t>(WireFormatPolicy::mixed))
        return fail("group configuration has an unknown wire format policy");
    return static_cast<WireFormatPolicy>(value);
}

} // namespace

bool has_current_wire_formats(const GroupJoinConfig& config) {
    return config.outgoing == WireFormatPolicy::always_ciphertext &&
           config.incoming == WireFormatPolicy::mixed;
}

Bytes encode_group_config(const GroupJoinConfig& config) {
    codec::Writer out;
    out.u8(static_cast<std::uint8_t>(config.outgoing));
    out.u8(static_cast<std::uint8_t>(config.incoming));
    out.u8(config.ratchet_tree_extension ? 1 : 0);
    out.u32(config.padding);
    out.u32(config.past_epochs_kept);
    out.u32(config.sender_ratchet.out_of_order_tolerance);
    out.u32(config.sender_ratchet.maximum_forward_distance);
    out.u32(config.resumption_psks_kept);
    return out.take();
}

Result<GroupJoinConfig> decode_group_config(ByteView value) {
    return codec::decode_all<GroupJoinConfig>(value, [](codec::Reader& in) -> Result<GroupJoinConfig> {
        GroupJoinConfig config;
        config.outgoing = TW_TRY(read_policy(in));
        config.incoming = TW_TRY(read_policy(in));
        std::uint8_t tree = TW_TRY(in.u8());
        // Just the two values the encoder writes are accepted, so a flag of 2 is an error and not
        // another spelling of true.
        if (tree > 1)
            return fail("group configuration has a bad ratchet-tree flag");
        config.ratchet_tree_extension = tree == 1;
        config.padding = TW_TRY(in.u32());
        config.past_epochs_kept = TW_TRY(in.u32());
        config.sender_ratchet.out_of_order_tolerance = TW_TRY(in.u32());
        config.sender_ratchet.maximum_forward_distance = TW_TRY(in.u32());
        config.resumption_psks_kept = TW_TRY(in.u32());
        return config;
    });
}

} // namespace tw::device
