// Tests that wait on the default main context: spin it until a condition holds or for a while.
#pragma once

#include <chrono>
#include <functional>
#include <glib.h>

namespace velmor::platform::testing {

// Runs the default main context until the condition holds; false after the timeout.
inline bool spin_until(const std::function<bool()>& done,
                       std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        g_main_context_iteration(nullptr, FALSE);
        g_usleep(200);
    }
    return true;
}

inline void spin_for(std::chrono::milliseconds time) {
    spin_until([] { return false; }, time);
}

} // namespace velmor::platform::testing
