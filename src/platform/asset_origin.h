// Where the embedded pages live: the asset scheme and a host name that no network name resolves to.
#pragma once

#include <string_view>

namespace velmor::platform {

inline constexpr std::string_view kAssetScheme = "velmor";
inline constexpr std::string_view kAssetHost = "app.invalid";
inline constexpr std::string_view kAssetOrigin = "velmor://app.invalid";
inline constexpr std::string_view kMainPageUrl = "velmor://app.invalid/index.html";

// True for URLs of the asset origin: the asset scheme and an authority that is exactly the asset
// host (no user-info, no port, no other spelling of the host).
bool is_asset_origin_url(std::string_view url);

} // namespace velmor::platform
