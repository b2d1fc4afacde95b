// A value behind its own mutex, reachable only for the length of one call.
#pragma once

#include <mutex>
#include <utility>

namespace velmor::updates {

template <class T> class Guarded {
  public:
    // Runs `use` on the value with the lock held and returns what it returns.
    template <class Use> decltype(auto) with(Use&& use) {
        std::lock_guard lock(mutex_);
        return std::forward<Use>(use)(value_);
    }

  private:
    std::mutex mutex_;
    T value_{};
};

} // namespace velmor::updates
