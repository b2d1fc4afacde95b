// Byte strings and views.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace tw {

using Bytes = std::vector<std::uint8_t>;
using ByteView = std::span<const std::uint8_t>;

inline ByteView as_bytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

inline Bytes concat(std::initializer_list<ByteView> parts) {
    Bytes out;
    for (ByteView part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

// Ascending unsigned bytewise order, a prefix before its extensions (one memcmp, not a byte loop).
bool bytes_less(ByteView a, ByteView b);
struct BytesLess {
    bool operator()(ByteView a, ByteView b) const { return bytes_less(a, b); }
};

// Compares in time independent of the contents (for MACs and tags).
bool equal_constant_time(ByteView a, ByteView b);
// Whether every byte is zero, in time independent of the contents.
bool all_zero_constant_time(ByteView bytes);

// Overwrites a secret in place; the stores are kept even when the memory is not read again.
void wipe(std::span<std::uint8_t> secret);
// Overwrites a secret before its memory is released, and empties it.
void wipe(Bytes& secret);

} // namespace tw
