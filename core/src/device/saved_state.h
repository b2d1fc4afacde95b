// SavedDeviceState: the bytes a device is exported to and restored from. Big-endian, all lengths
// and counts 32-bit: version(1) = 1, identity, signature public key, entry count, then the
// entries (key, value) in ascending key order.
#pragma once

#include "device/storage.h"
#include "util/bytes.h"
#include "util/result.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace tw::device {

inline constexpr std::uint8_t kStateVersion = 1;

struct SavedDeviceState {
    Bytes identity;
    Bytes signature_public_key;
    Storage storage;
};

Bytes encode_saved_state(ByteView identity, ByteView signature_public_key, const Storage& storage);
// The same bytes written into `out`, which holds exactly saved_state_size bytes.
std::size_t saved_state_size(ByteView identity, ByteView signature_public_key, const Storage& storage);
void write_saved_state(ByteView identity, ByteView signature_public_key, const Storage& storage,
                       std::span<std::uint8_t> out);
// Any defect (short read, other version, trailing bytes) fails with the damaged-state text. A key
// met twice keeps its later value.
Result<SavedDeviceState> decode_saved_state(ByteView state);

} // namespace tw::device
