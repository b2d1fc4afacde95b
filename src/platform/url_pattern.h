// URL patterns of the permission scopes and glob patterns of window labels.
#pragma once

#include "ipc.h"

#include <string_view>

namespace velmor::platform {

// Matches a URL against a scope pattern on parsed URLs: scheme equal; host compared lower-case in
// its ASCII form ("*" any host); the default port or exactly the configured one; path patterns
// with "*" wildcards. "mailto:*" style patterns (no authority) match any URL of that scheme.
bool url_matches_pattern(std::string_view url, std::string_view pattern);

// Allowed when some allow pattern matches and no deny pattern does.
bool url_in_scope(const UrlScope& scope, std::string_view url);

// Glob match of a window label: "*" any run of characters, "?" one character.
bool glob_matches(std::string_view pattern, std::string_view text);

} // namespace velmor::platform
