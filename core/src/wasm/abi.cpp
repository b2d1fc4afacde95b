/*
 * Builds the result blocks that exports hand to the page, and parses the lists the page passes in.
 * Each result function goes through block(), which allocates header and payload together and
 * writes the header, leaving the payload to be filled. The block then belongs to whoever receives
 * the address; nothing here frees it.
 */
#include "wasm/abi.h"

#include <cstdlib>
#include <cstring>

namespace tw::wasm {
namespace {

constexpr std::uint32_t kOk = 0;
constexpr std::uint32_t kError = 1;

// Copies bytes because the address may be unaligned: after a 3-byte first item, the next length
// field of a list payload sits at offset 4 + 4 + 3 = 11.
void put_u32(std::uint8_t* at, std::uint32_t value) {
    std::memcpy(at, &value, sizeof value);
}

std::uint32_t get_u32(const std::uint8_t* at) {
    std::uint32_t value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

// Running out of memory aborts, since reporting an error would itself need a block.
Address block(std::uint32_t status, std::size_t payload_length, std::uint8_t*& payload) {
    auto* memory = static_cast<std::uint8_t*>(std::malloc(8 + payload_length));
    if (memory == nullptr)
        std::abort();
    put_u32(memory, status);
    put_u32(memory + 4, static_cast<std::uint32_t>(payload_length));
    payload = memory + 8;
    return static_cast<Address>(reinterpret_cast<std::uintptr_t>(memory));
}

} // namespace

Address result_bytes(ByteView bytes) {
    std::uint8_t* payload;
    Address address = block(kOk, bytes.size(), payload);
    if (!bytes.empty())
        std::memcpy(payload, bytes.data(), bytes.size());
    return address;
}

Address result_to_fill(std::size_t length, std::span<std::uint8_t>& payload) {
    std::uint8_t* start;
    Address address = block(kOk, length, start);
    payload = std::span(start, length);
    return address;
}

Address result_error(std::string_view text) {
    std::uint8_t* payload;
    Address address = block(kError, text.size(), payload);
    if (!text.empty())
        std::memcpy(payload, text.data(), text.size());
    return address;
}

Address result_handle(Address handle) {
    std::uint8_t* payload;
    Address address = block(kOk, 4, payload);
    put_u32(payload, handle);
    return address;
}

Address result_list(const std::vector<Bytes>& items) {
    // This sum must match what the loop below writes: items of 2 and 0 bytes take 4 + (4 + 2) + (4
    // + 0) = 14.
    std::size_t length = 4;
    for (const Bytes& item : items)
        length += 4 + item.size();
    std::uint8_t* payload;
    Address address = block(kOk, length, payload);
    put_u32(payload, static_cast<std::uint32_t>(items.size()));
    payload += 4;
    for (const Bytes& item : items) {
        put_u32(payload, static_cast<std::uint32_t>(item.size()));
        if (!item.empty())
            std::memcpy(payload + 4, item.data(), item.size());
        payload += 4 + item.size();
    }
    return address;
}

Address result_empty() {
    std::uint8_t* payload;
    return block(kOk, 0, payload);
}

Address result_u64(std::uint64_t value) {
    std::uint8_t* payload;
    Address address = block(kOk, sizeof value, payload);
    std::memcpy(payload, &value, sizeof value);
    return address;
}

Result<std::vector<Bytes>> read_list(ByteView list) {
    constexpr std::string_view kBadList = "malformed list argument";
    if (list.size() < 4)
        return fail(std::string(kBadList));
    std::uint32_t count = get_u32(list.data());
    std::size_t offset = 4;
    std::vector<Bytes> items;
    for (std::uint32_t i = 0; i < count; ++i) {
        // The offset never passes the end, so the subtraction cannot wrap, whereas offset + length
        // could in 32 bits. An inflated count fails here once the bytes run out.
        if (list.size() - offset < 4)
            return fail(std::string(kBadList));
        std::uint32_t length = get_u32(list.data() + offset);
        offset += 4;
        if (list.size() - offset < length)
            return fail(std::string(kBadList));
        items.emplace_back(list.begin() + offset, list.begin() + offset + length);
        offset += length;
    }
    // Bytes left over after the last announced item also make the list malformed.
    if (offset != list.size())
        return fail(std::string(kBadList));
    return items;
}

} // namespace tw::wasm
