// The main webview's navigation rule: the shell's own pages stay in the webview, web and mail links
// go to the system opener, everything else is refused.
#pragma once

#include "platform/app.h"
#include "platform/window.h"

#include <string>
#include <string_view>

namespace velmor {

enum class NavigationVerdict {
    Allow,
    OpenExternally, // refused in the webview, handed to the system opener
    Download,       // a file the page made, saved into the download folder
    Refuse,
};

// The asset scheme is allowed; on the asset host only that scheme is (an http URL naming the asset
// host is a network address like any other). "http", "https" and "mailto" go out; a "blob:" URL of
// the asset origin is saved as a download; the rest is refused.
NavigationVerdict judge_navigation(std::string_view url);

// The webview's navigation handler. Links that go out are handed to the opener plug-in, whose
// failure is ignored.
platform::Window::NavigationPolicy navigation_guard(platform::App& app, const std::string& url);

} // namespace velmor
