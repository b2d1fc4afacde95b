// Wall-clock time: the system clock natively, the page's clock in the WebAssembly module.
#pragma once

#include <cstdint>

namespace tw {

// Whole seconds since 1970-01-01T00:00:00Z.
std::uint64_t now_seconds();

} // namespace tw
