// Absolute URLs read the way a browser reads a URL of a scheme that is not a web scheme: escapes,
// case and bytes of host and path are kept exactly as given; only the scheme is lower-cased.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velmor::platform {

struct RawUrl {
    std::string scheme;              // lower-case
    std::optional<std::string> host; // present when the URL has an authority ("scheme://...")
    std::optional<std::uint16_t> port;
    std::string path;
};

// The parsed URL, or nullopt when the text is not an absolute URL: no scheme, a host with a
// forbidden character, a bad port, or credentials without a host.
std::optional<RawUrl> parse_absolute_url(std::string_view text);

// The lower-case scheme of an absolute URL, or "" when the text is not one.
std::string url_scheme(std::string_view text);

} // namespace velmor::platform
