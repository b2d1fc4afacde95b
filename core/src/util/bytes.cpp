/*
 * Orders, compares and wipes byte strings. The constant-time helpers fold every byte into one
 * accumulator and test it once after the loop, so no branch depends on the contents.
 */
#include "util/bytes.h"

#include <algorithm>
#include <cstring>

namespace tw {

bool bytes_less(ByteView a, ByteView b) {
    const std::size_t common = std::min(a.size(), b.size());
    // An empty view may hold a null pointer, which memcmp must not be given even for length zero.
    const int order = common == 0 ? 0 : std::memcmp(a.data(), b.data(), common);
    return order < 0 || (order == 0 && a.size() < b.size());
}

bool equal_constant_time(ByteView a, ByteView b) {
    if (a.size() != b.size())
        return false;
    std::uint8_t difference = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        difference |= a[i] ^ b[i];
    return difference == 0;
}

bool all_zero_constant_time(ByteView bytes) {
    std::uint8_t any = 0;
    for (std::uint8_t byte : bytes)
        any |= byte;
    return any == 0;
}

void wipe(std::span<std::uint8_t> secret) {
    if (secret.empty())
        return;
    std::memset(secret.data(), 0, secret.size());
    // The barrier makes the zeroed memory observable, so the store is not dropped as dead.
    asm volatile("" : : "r"(secret.data()) : "memory");
}

void wipe(Bytes& secret) {
    // Must come before clear(), after which the span would cover no bytes.
    wipe(std::span<std::uint8_t>(secret));
    secret.clear();
}

} // namespace tw
