#include "updates/updates.h"

namespace velmor::updates {

void spawn_update_loop(platform::App& app) {
    (void)app;
}

} // namespace velmor::updates
