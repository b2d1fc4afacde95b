#include "updates/updates.h"

namespace velmor::updates {

void update_loop(const std::shared_ptr<UpdateHost>& host) {
    host->spawn([host] {
        check_for_update(*host);
        // The interval runs from the end of one check to the start of the next.
        host->after(UPDATE_INTERVAL, [host] { update_loop(host); });
    });
}

void spawn_update_loop(platform::App& app) {
    update_loop(app_update_host(app));
}

} // namespace velmor::updates
