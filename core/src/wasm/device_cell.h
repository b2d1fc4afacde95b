// A Device as the page holds it: the object and its borrow state. Shared calls may overlap each
// other, an exclusive call needs the object to itself, and it cannot be released while any call
// runs (re-entry is only possible through the page's imports).
#pragma once

#include "device/device.h"

#include <string_view>

namespace tw::wasm {

inline constexpr std::string_view kInUse = "the object is in use by another call";
inline constexpr std::string_view kStillInUse = "the object cannot be freed while a call is using it";

enum class Borrow { shared, exclusive };

struct DeviceCell {
    explicit DeviceCell(device::Device d) : device(std::move(d)) {}
    device::Device device;
    int shared_calls = 0;
    bool taken = false;
};

// Holds a borrow of a cell for the length of one call; `granted()` is false when the borrow rules
// refuse it.
class BorrowGuard {
  public:
    BorrowGuard(DeviceCell& cell, Borrow borrow);
    ~BorrowGuard();
    BorrowGuard(const BorrowGuard&) = delete;
    BorrowGuard& operator=(const BorrowGuard&) = delete;

    bool granted() const { return granted_; }

  private:
    DeviceCell& cell_;
    Borrow borrow_;
    bool granted_ = false;
};

bool in_use(const DeviceCell& cell);

} // namespace tw::wasm
