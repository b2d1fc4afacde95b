/*
 * Supplies the readable type names and the fatal exit that StateRegistry uses for its programming
 * errors.
 */
#include "platform/state.h"

#include <cstdio>
#include <cstdlib>
#include <cxxabi.h>

namespace velmor::platform {

std::string type_name(const std::type_info& type) {
    int status = 0;
    // The demangler allocates with malloc, hence std::free. If it fails, the mangled name is
    // returned.
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(type.name());
}

void panic(const std::string& message) {
    std::fprintf(stderr, "%s\n", message.c_str());
    std::fflush(stderr);
    std::abort();
}

} // namespace velmor::platform
