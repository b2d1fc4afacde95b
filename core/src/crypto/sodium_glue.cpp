// The two hooks the libsodium files the core compiles expect from the rest of libsodium.
#include "crypto/primitives.h"

#include <cstdlib>

// Its random source (referenced by key generation the core does not call) is the core's own.
extern "C" void randombytes_buf(void* const buf, const std::size_t size) {
    tw::crypto::random_bytes(std::span<std::uint8_t>(static_cast<std::uint8_t*>(buf), size));
}

// A misuse of the library API ends the process, as in libsodium without a handler.
extern "C" void sodium_misuse(void) {
    std::abort();
}
