#include "platform/asset_origin.h"

#include <glib.h>

namespace velmor::platform {

// Compared as WebKit compares origins: WebKit keeps the host of a URL of a custom scheme as it is
// written (no percent-decoding, no case folding), so "velmor://app%2einvalid/" is another origin.
bool is_asset_origin_url(std::string_view url) {
    const auto colon = url.find(':');
    if (colon != kAssetScheme.size() || g_ascii_strncasecmp(url.data(), kAssetScheme.data(), colon) != 0) {
        return false;
    }
    std::string_view rest = url.substr(colon + 1);
    if (!rest.starts_with("//")) {
        return false;
    }
    rest.remove_prefix(2);
    return rest.substr(0, rest.find_first_of("/?#")) == kAssetHost;
}

} // namespace velmor::platform
