// A parsed absolute URL (GLib's RFC 3986 parser), reduced to what the shell compares.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace velmor::platform {

struct ParsedUrl {
    std::string scheme; // lower-case
    std::string host;   // lower-case ASCII form; empty when the URL has no host
    int port = -1;      // -1 when none is written
    std::string path;
    bool has_authority = false;
    bool has_userinfo = false;
};

std::optional<ParsedUrl> parse_url(std::string_view url);

// The port a scheme uses when none is written, or -1.
int default_port(std::string_view scheme);

} // namespace velmor::platform
