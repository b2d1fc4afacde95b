#include "util/bytes.h"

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
    volatile std::uint8_t* bytes = secret.data();
    for (std::size_t i = 0; i < secret.size(); ++i)
        bytes[i] = 0;
    secret.clear();
}

} // namespace tw
