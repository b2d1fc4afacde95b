/*
 * Sorts a URL by its scheme into a verdict and turns the verdict into the webview's policy;
 * handing a link to the opener is the one side effect on the way.
 */
#include "lib/navigation_guard.h"

#include "platform/asset_origin.h"
#include "platform/deep_link_url.h"
#include "platform/opener.h"
#include "platform/page_download.h"

namespace velmor {

NavigationVerdict judge_navigation(std::string_view url) {
    const std::string scheme = platform::url_scheme(url);
    if (scheme == platform::kAssetScheme) {
        return NavigationVerdict::Allow;
    }
    if (scheme == "http" || scheme == "https" || scheme == "mailto") {
        return NavigationVerdict::OpenExternally;
    }
    if (platform::is_page_file_url(url)) {
        return NavigationVerdict::Download;
    }
    return NavigationVerdict::Refuse;
}

platform::Window::NavigationPolicy navigation_guard(platform::App& app, const std::string& url) {
    using Policy = platform::Window::NavigationPolicy;
    switch (judge_navigation(url)) {
    case NavigationVerdict::Allow:
        return Policy::Allow;
    case NavigationVerdict::OpenExternally:
        // A web or mail link is refused in the webview even when no opener plug-in is registered,
        // so it can never replace the shell's page.
        if (auto* opener = app.plugin_as<platform::OpenerPlugin>("opener")) {
            (void)opener->open_url(url);
        }
        return Policy::Refuse;
    case NavigationVerdict::Download:
        return Policy::Download;
    case NavigationVerdict::Refuse:
        return Policy::Refuse;
    }
    // Reached only by a value outside the enumeration, which is refused too.
    return Policy::Refuse;
}

} // namespace velmor
