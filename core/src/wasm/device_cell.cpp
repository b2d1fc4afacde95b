/*
 * Applies a cell's borrow rules: the constructor records a borrow if it is allowed, and the
 * destructor undoes that same one.
 */
#include "wasm/device_cell.h"

namespace tw::wasm {

BorrowGuard::BorrowGuard(DeviceCell& cell, Borrow borrow) : cell_(cell), borrow_(borrow) {
    if (cell_.taken)
        return;
    if (borrow_ == Borrow::exclusive) {
        if (cell_.shared_calls > 0)
            return;
        cell_.taken = true;
    } else {
        ++cell_.shared_calls;
    }
    granted_ = true;
}

BorrowGuard::~BorrowGuard() {
    // A refused guard recorded nothing, so undoing here would release another call's borrow.
    if (!granted_)
        return;
    if (borrow_ == Borrow::exclusive)
        cell_.taken = false;
    else
        --cell_.shared_calls;
}

bool in_use(const DeviceCell& cell) {
    return cell.taken || cell.shared_calls > 0;
}

} // namespace tw::wasm
