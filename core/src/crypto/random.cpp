// The entropy source: the OS natively, the page's random import in the WebAssembly module.
#include "crypto/primitives.h"

#include <cstdlib>

#if defined(__wasm__)
extern "C" __attribute__((import_module("env"), import_name("random_bytes"))) void
tw_env_random_bytes(std::uint8_t* out, std::size_t length);
#else
#include <cerrno>
#include <sys/random.h>
#endif

namespace tw::crypto {

void random_bytes(std::span<std::uint8_t> out) {
#if defined(__wasm__)
    tw_env_random_bytes(out.data(), out.size());
#else
    std::size_t filled = 0;
    while (filled < out.size()) {
        ssize_t got = getrandom(out.data() + filled, out.size() - filled, 0);
        if (got < 0 && errno == EINTR)
            continue;
        // Without entropy no key can be made safely: stop rather than continue with predictable bytes.
        if (got <= 0)
            std::abort();
        filled += static_cast<std::size_t>(got);
    }
#endif
}

} // namespace tw::crypto
