// Temporary bodies until the platform layer is filled in.
#include "platform/app.h"
#include "platform/asset_origin.h"
#include "platform/asset_table.h"
#include "platform/url_pattern.h"

namespace velmor::platform {

// Router::admits_sender() requires this to be true, so with this answer the router refuses each
// request, whatever its key.
bool is_asset_origin_url(std::string_view) {
    return false;
}
bool url_matches_pattern(std::string_view, std::string_view) {
    return false;
}
bool url_in_scope(const UrlScope&, std::string_view) {
    return false;
}
// The router's granted_to() matches window labels through this function, so no grant applies to a
// window while it answers false.
bool glob_matches(std::string_view, std::string_view) {
    return false;
}

// The type has to be complete before the destructor below is defaulted, because unique_ptr deletes
// it there.
struct App::Impl {};
App::App(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
App::~App() = default;
int App::run() {
    return 0;
}
// One default-constructed context is shared by all App objects; being static, it keeps the
// returned reference valid after the call.
const RunContext& App::context() const {
    static RunContext context;
    return context;
}
std::expected<Window*, std::string> App::create_window(const WindowOptions&) {
    return std::unexpected(std::string("windows are not built yet"));
}

AppBuilder::AppBuilder() : state_(std::make_unique<StateRegistry>()) {}
AppBuilder::~AppBuilder() = default;
// Plug-ins add up in call order, whereas the setters below replace an earlier value. Returning the
// builder lets calls be chained.
AppBuilder& AppBuilder::plugin(std::unique_ptr<Plugin> plugin) {
    plugins_.push_back(std::move(plugin));
    return *this;
}
AppBuilder& AppBuilder::invoke_handler(InvokeHandler handler) {
    invoke_handler_ = std::move(handler);
    return *this;
}
AppBuilder& AppBuilder::setup(SetupStep step) {
    setup_ = std::move(step);
    return *this;
}
AppBuilder& AppBuilder::invoke_key(std::string key) {
    invoke_key_ = std::move(key);
    return *this;
}
AppBuilder& AppBuilder::args(std::vector<std::string> args) {
    args_ = std::move(args);
    return *this;
}
std::expected<std::unique_ptr<App>, std::string> AppBuilder::build(RunContext) {
    return std::unexpected(std::string("not built yet"));
}

} // namespace velmor::platform
