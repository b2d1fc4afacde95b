// SavedDeviceState: the bytes a device is exported to and restored from. Big-endian, all lengths
// and counts 32-bit: version(1) = 1, identity, signature public key, entry count, then the
// entries (key, value) in ascending key order.
#pragma once

#include "device/storage.h"
#include "util/bytes.h"
#include "util/result.h"

#include <cstdint>

namespace tw::device {

inline constexpr std::uint8_t kStateVersion = 1;

struct SavedDeviceState {
    Bytes identity;
    Bytes signature_public_key;
    Storage storage;
};

Bytes encode_saved_state(ByteView identity, ByteView signature_public_key, const Storage& storage);
// Any defect (short read, other version, trailing bytes) fails with the damaged-state text. A key
// met twice keeps its later value.
Result<SavedDeviceState> decode_saved_state(ByteView state);

} // namespace tw::device
