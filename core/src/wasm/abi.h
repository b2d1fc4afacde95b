// The calling convention between the module and the page binding (core/js). Every export that
// can fail returns a result block the page reads and then releases with tw_free:
//   u32 status (0 ok, 1 error), u32 payload length, payload
// An error's payload is its UTF-8 text. A list payload is a u32 count, then per item a u32 length
// and the bytes. Integers are little-endian, as the module's memory.
#pragma once

#include "util/bytes.h"
#include "util/result.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace tw::wasm {

using Address = std::uint32_t;

Address result_bytes(ByteView payload);
Address result_error(std::string_view text);
Address result_handle(Address handle);
Address result_list(const std::vector<Bytes>& items);
Address result_empty();

inline ByteView view(Address address, std::uint32_t length) {
    return {reinterpret_cast<const std::uint8_t*>(static_cast<std::uintptr_t>(address)), length};
}

} // namespace tw::wasm
