// The arguments of a page request as the router admits them: the JSON text of an object nested
// at most kMaxArgumentDepth deep.
#pragma once

#include "ipc.h"

#include <expected>
#include <string>
#include <string_view>

namespace velmor::platform {

// Objects and arrays counted from the arguments object itself (1); every command needs far fewer.
inline constexpr int kMaxArgumentDepth = 64;

// The arguments object, or the argument error for the command; the empty text is no arguments.
std::expected<Json, std::string> parse_arguments(const std::string& command, std::string_view text);

} // namespace velmor::platform
