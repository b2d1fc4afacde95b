#include "platform/updater.h"

#include "platform/app.h"

namespace velmor::platform {

std::expected<void, std::string> UpdaterPlugin::initialize(App& app) {
    endpoints_ = app.context().update_endpoints;
    public_key_ = app.context().update_public_key;
    return {};
}

} // namespace velmor::platform
