#include "util/bytes.h"

#include <cstring>

namespace tw {

bool equal_constant_time(ByteView a, ByteView b) {
    if (a.size() != b.size())
        return false;
    std::uint8_t difference = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        difference |= a[i] ^ b[i];
    return difference == 0;
}

void wipe(Bytes& secret) {
    if (!secret.empty()) {
        std::memset(secret.data(), 0, secret.size());
        // The barrier makes the zeroed memory observable, so the store is not dropped as dead.
        asm volatile("" : : "r"(secret.data()) : "memory");
    }
    secret.clear();
}

} // namespace tw
