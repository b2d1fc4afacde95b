// The few hooks the libsodium files the core compiles expect from the rest of libsodium (whose
// utils.c needs signals and memory locking that WebAssembly lacks).
#include "crypto/primitives.h"

extern "C" {

// Its random source (referenced by key generation the core does not call) is the core's own.
void randombytes_buf(void* const buf, const std::size_t size) {
    tw::crypto::random_bytes(std::span<std::uint8_t>(static_cast<std::uint8_t*>(buf), size));
}

void sodium_memzero(void* const pnt, const std::size_t len) {
    tw::wipe(std::span<std::uint8_t>(static_cast<std::uint8_t*>(pnt), len));
}

// 0 when equal, -1 otherwise, in time independent of the contents.
int sodium_memcmp(const void* const b1, const void* const b2, std::size_t len) {
    bool equal = tw::equal_constant_time({static_cast<const std::uint8_t*>(b1), len},
                                         {static_cast<const std::uint8_t*>(b2), len});
    return equal ? 0 : -1;
}

// 1 when all bytes are zero, in time independent of the contents.
int sodium_is_zero(const unsigned char* n, const std::size_t nlen) {
    return tw::all_zero_constant_time({n, nlen});
}
}
