#include "device/saved_state.h"

#include "codec/tls.h"
#include "device/core_error.h"

namespace tw::device {
namespace {

void write_block(codec::Writer& out, ByteView bytes) {
    out.u32(static_cast<std::uint32_t>(bytes.size()));
    out.raw(bytes);
}

Result<Bytes> read_block(codec::Reader& in) {
    std::uint32_t length = TW_TRY(in.u32());
    return in.raw(length);
}

Result<SavedDeviceState> read_state(codec::Reader& in) {
    std::uint8_t version = TW_TRY(in.u8());
    if (version != kStateVersion)
        return fail("unknown state version");
    SavedDeviceState state;
    state.identity = TW_TRY(read_block(in));
    state.signature_public_key = TW_TRY(read_block(in));
    std::uint32_t count = TW_TRY(in.u32());
    for (std::uint32_t i = 0; i < count; ++i) {
        Bytes key = TW_TRY(read_block(in));
        Bytes value = TW_TRY(read_block(in));
        state.storage.put(std::move(key), std::move(value));
    }
    TW_CHECK(in.finish());
    return state;
}

} // namespace

Bytes encode_saved_state(ByteView identity, ByteView signature_public_key, const Storage& storage) {
    std::vector<const Storage::Entry*> entries = storage.sorted_entries();
    std::size_t size = 1 + 4 + identity.size() + 4 + signature_public_key.size() + 4;
    for (const Storage::Entry* entry : entries)
        size += 4 + entry->first.size() + 4 + entry->second.size();
    codec::Writer out(codec::Writer::Contents::secret);
    out.reserve(size);
    out.u8(kStateVersion);
    write_block(out, identity);
    write_block(out, signature_public_key);
    out.u32(static_cast<std::uint32_t>(entries.size()));
    for (const Storage::Entry* entry : entries) {
        write_block(out, entry->first);
        write_block(out, entry->second);
    }
    return out.take();
}

Result<SavedDeviceState> decode_saved_state(ByteView state) {
    codec::Reader in(state);
    auto decoded = read_state(in);
    if (!decoded)
        return fail(std::string(kDamagedState));
    return decoded;
}

} // namespace tw::device
