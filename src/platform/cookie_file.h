// The HTTP bridge's cookie file: kept across runs, readable by the user alone.
#pragma once

#include <expected>
#include <filesystem>
#include <libsoup/soup.h>
#include <string>

namespace velmor::platform {

// The cookie file in the program's data directory.
std::filesystem::path default_cookie_file(const std::string& identifier);

// A persistent cookie jar over the file; the file (mode 0600) and its directory (0700) are made
// when missing, and an existing file is brought to mode 0600.
std::expected<SoupCookieJar*, std::string> open_cookie_file(const std::filesystem::path& file);

} // namespace velmor::platform
