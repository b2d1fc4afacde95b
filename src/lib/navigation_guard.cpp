#include "lib/navigation_guard.h"

#include "platform/asset_origin.h"
#include "platform/deep_link_url.h"
#include "platform/opener.h"

namespace velmor {

NavigationVerdict judge_navigation(std::string_view url) {
    const std::string scheme = platform::url_scheme(url);
    if (scheme == platform::kAssetScheme) {
        return NavigationVerdict::Allow;
    }
    if (scheme == "http" || scheme == "https" || scheme == "mailto") {
        return NavigationVerdict::OpenExternally;
    }
    return NavigationVerdict::Refuse;
}

bool navigation_guard(platform::App& app, const std::string& url) {
    switch (judge_navigation(url)) {
    case NavigationVerdict::Allow:
        return true;
    case NavigationVerdict::OpenExternally:
        if (auto* opener = app.plugin_as<platform::OpenerPlugin>("opener")) {
            (void)opener->open_url(url);
        }
        return false;
    case NavigationVerdict::Refuse:
        return false;
    }
    return false;
}

} // namespace velmor
