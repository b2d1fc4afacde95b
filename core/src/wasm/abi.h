// The calling convention between the module and the page binding (core/js). Every export that
// can fail returns a result block the page reads and then releases with tw_free:
//   u32 status (0 ok, 1 error), u32 payload length, payload
// An error's payload is its UTF-8 text. A list payload is a u32 count, then per item a u32 length
// and the bytes; a number payload is a u64. Integers are little-endian, as the module's memory.
// A list argument the page passes in has the same form as a list payload.
#pragma once

#include "util/bytes.h"
#include "util/result.h"

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace tw::wasm {

using Address = std::uint32_t;

Address result_bytes(ByteView payload);
// An ok block with room for `length` payload bytes, which the caller writes through `payload`.
Address result_to_fill(std::size_t length, std::span<std::uint8_t>& payload);
Address result_error(std::string_view text);
Address result_handle(Address handle);
Address result_list(const std::vector<Bytes>& items);
Address result_empty();
Address result_u64(std::uint64_t value);

// A list argument: fails unless the bytes hold exactly the count of items they announce.
Result<std::vector<Bytes>> read_list(ByteView list);

inline ByteView view(Address address, std::uint32_t length) {
    return {reinterpret_cast<const std::uint8_t*>(static_cast<std::uintptr_t>(address)), length};
}

} // namespace tw::wasm
