#include "dev_ca.h"

#if VELMOR_DEV_CA
#include "dev_ca_pem.h"
#endif

namespace velmor::platform {

std::optional<std::string> dev_ca_pem() {
#if VELMOR_DEV_CA
    return std::string(kDevCaPem);
#else
    return std::nullopt;
#endif
}

} // namespace velmor::platform
