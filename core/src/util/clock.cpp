#include "util/clock.h"

#if defined(__wasm__)
// Milliseconds since the epoch, as the page's Date.now().
extern "C" __attribute__((import_module("env"), import_name("now_ms"))) double tw_env_now_ms();
#else
#include <ctime>
#endif

namespace tw {

std::uint64_t now_seconds() {
#if defined(__wasm__)
    double ms = tw_env_now_ms();
    return ms > 0 ? static_cast<std::uint64_t>(ms / 1000) : 0;
#else
    return static_cast<std::uint64_t>(std::time(nullptr));
#endif
}

} // namespace tw
