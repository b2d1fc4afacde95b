/*
 * Looks for a GPU render node and turns WebKit's hardware acceleration off when there is none.
 */
#include "platform/acceleration.h"

#include <system_error>

namespace velmor::platform {

bool has_render_node(const std::filesystem::path& devices) {
    std::error_code error;
    // The error_code overloads do not throw: a missing or unreadable directory ends the loop and
    // counts as no GPU. With "card0" and "renderD128" the answer is true, with "card0" alone
    // false.
    for (std::filesystem::directory_iterator it(devices, error), end; !error && it != end;
         it.increment(error)) {
        if (it->path().filename().string().starts_with("renderD")) {
            return true;
        }
    }
    return false;
}

void choose_acceleration(WebKitSettings* settings, const std::filesystem::path& devices) {
    if (!has_render_node(devices)) {
        webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    }
}

} // namespace velmor::platform
