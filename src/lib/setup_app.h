// The setup step: creates what the user sees once the event loop is ready.
#pragma once

#include "platform/app.h"

#include <expected>
#include <string>

namespace velmor {

std::expected<void, std::string> setup_app(platform::App& app);

} // namespace velmor
