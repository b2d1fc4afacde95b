// The type-keyed registry of managed state: one value per type, owned for the life of the process.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <utility>

namespace velmor::platform {

// The full (demangled) name of a type, as used in the registry's fatal texts.
std::string type_name(const std::type_info& type);

// Prints the message on standard error and aborts the process.
[[noreturn]] void panic(const std::string& message);

class StateRegistry {
  public:
    // Places a value of T in the registry. Managing a type twice is a programming error:
    // the process stops with "state for type '<type name>' is already being managed".
    template <class T, class... Args> void manage(Args&&... args) {
        std::lock_guard lock(mutex_);
        auto [it, inserted] = values_.try_emplace(std::type_index(typeid(T)));
        if (!inserted) {
            panic("state for type '" + type_name(typeid(T)) + "' is already being managed");
        }
        it->second = std::make_shared<T>(std::forward<Args>(args)...);
    }

    // The managed T; a missing state stops the process with "state() called before manage() for <type>".
    template <class T> T& get() const {
        if (T* value = try_get<T>()) {
            return *value;
        }
        panic("state() called before manage() for " + type_name(typeid(T)));
    }

    template <class T> T* try_get() const {
        std::lock_guard lock(mutex_);
        auto it = values_.find(std::type_index(typeid(T)));
        return it == values_.end() ? nullptr : static_cast<T*>(it->second.get());
    }

  private:
    mutable std::mutex mutex_;
    std::unordered_map<std::type_index, std::shared_ptr<void>> values_;
};

} // namespace velmor::platform
