#include "lib/setup_app.h"

#include "platform/asset_origin.h"

namespace velmor {

std::expected<void, std::string> setup_app(platform::App& app) {
    platform::WindowOptions options;
    options.label = "main";
    options.url = "index.html";
    options.title = app.context().package_info.name;
    options.inner_size = {1180, 760};
    options.min_inner_size = {380, 560};
    auto window = app.create_window(options);
    if (!window) {
        return std::unexpected(window.error());
    }
    return {};
}

} // namespace velmor
