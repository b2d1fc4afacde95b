/*
 * Exports a device's identity, signature public key and storage entries to one flat buffer, and
 * restores them from it. Writing takes two passes over the storage: the first computes the exact
 * size, the second fills the buffer, so the storage must not change between them. Reading follows
 * the same order and puts each entry into a fresh storage.
 */
#include "device/saved_state.h"

#include "codec/tls.h"
#include "device/core_error.h"

#include <cstring>

namespace tw::device {
namespace {

// Puts the saved state's parts one after another into a buffer sized for them.
class StateWriter {
  public:
    // Only the start of the span is kept, so the caller must supply a buffer of at least
    // saved_state_size bytes.
    explicit StateWriter(std::span<std::uint8_t> out) : at_(out.data()) {}
    void u8(std::uint8_t value) { *at_++ = value; }
    void u32(std::uint32_t value) {
        // Most significant byte first: 258 is written as 00 00 01 02.
        at_[0] = static_cast<std::uint8_t>(value >> 24);
        at_[1] = static_cast<std::uint8_t>(value >> 16);
        at_[2] = static_cast<std::uint8_t>(value >> 8);
        at_[3] = static_cast<std::uint8_t>(value);
        at_ += 4;
    }
    void block(ByteView bytes) {
        u32(static_cast<std::uint32_t>(bytes.size()));
        // An empty view may hold a null pointer, which must not be handed to memcpy.
        if (!bytes.empty())
            std::memcpy(at_, bytes.data(), bytes.size());
        at_ += bytes.size();
    }

  private:
    std::uint8_t* at_;
};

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
    // The count comes from the input and reserves nothing: one that is too large ends in a failed
    // read once the bytes run out.
    for (std::uint32_t i = 0; i < count; ++i) {
        Bytes key = TW_TRY(read_block(in));
        Bytes value = TW_TRY(read_block(in));
        state.storage.put(std::move(key), std::move(value));
    }
    TW_CHECK(in.finish());
    return state;
}

} // namespace

std::size_t saved_state_size(ByteView identity, ByteView signature_public_key, const Storage& storage) {
    // The version byte, two length fields and the entry count make 13 bytes before any content. An
    // entry with a 3-byte key and a 5-byte value then adds 4 + 3 + 4 + 5 = 16.
    std::size_t size = 1 + 4 + identity.size() + 4 + signature_public_key.size() + 4;
    for (const Storage::Entry* entry : storage.sorted_entries())
        size += 4 + entry->first.size() + 4 + entry->second.size();
    return size;
}

void write_saved_state(ByteView identity, ByteView signature_public_key, const Storage& storage,
                       std::span<std::uint8_t> out) {
    StateWriter writer(out);
    writer.u8(kStateVersion);
    writer.block(identity);
    writer.block(signature_public_key);
    std::vector<const Storage::Entry*> entries = storage.sorted_entries();
    writer.u32(static_cast<std::uint32_t>(entries.size()));
    for (const Storage::Entry* entry : entries) {
        writer.block(entry->first);
        writer.block(entry->second);
    }
}

Bytes encode_saved_state(ByteView identity, ByteView signature_public_key, const Storage& storage) {
    Bytes state(saved_state_size(identity, signature_public_key, storage));
    write_saved_state(identity, signature_public_key, storage, state);
    return state;
}

Result<SavedDeviceState> decode_saved_state(ByteView state) {
    codec::Reader in(state);
    auto decoded = read_state(in);
    // The particular reason is dropped here, so callers see one text for every kind of defect.
    if (!decoded)
        return fail(std::string(kDamagedState));
    return decoded;
}

} // namespace tw::device
