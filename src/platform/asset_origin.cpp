#include "platform/asset_origin.h"

#include "platform/uri.h"

namespace velmor::platform {

bool is_asset_origin_url(std::string_view url) {
    auto parsed = parse_url(url);
    return parsed && parsed->scheme == kAssetScheme && parsed->host == kAssetHost && parsed->port == -1 &&
           !parsed->has_userinfo;
}

} // namespace velmor::platform
