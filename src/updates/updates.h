// The update service's managed state and its background loop.
#pragma once

#include "platform/app.h"

namespace velmor::updates {

// The staged update, the current status and the busy flag, each behind its own lock.
struct Updates {};

// Starts the periodic update check on the async runtime.
void spawn_update_loop(platform::App& app);

} // namespace velmor::updates
