// The development certificate authority that development and test builds trust besides the
// system's; a release build has none.
#pragma once

#include <optional>
#include <string>

namespace velmor::platform {

std::optional<std::string> dev_ca_pem();

} // namespace velmor::platform
