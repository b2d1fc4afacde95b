// The module's exports: one per Device operation, plus memory for the page to pass bytes in.
#include "device/device.h"
#include "wasm/abi.h"
#include "wasm/device_cell.h"

#include <cstdlib>

#define TW_EXPORT(name) extern "C" __attribute__((export_name(#name)))

namespace tw::wasm {
namespace {

DeviceCell* cell_at(Address handle) {
    return reinterpret_cast<DeviceCell*>(static_cast<std::uintptr_t>(handle));
}

Address new_cell(Result<device::Device> made) {
    if (!made)
        return result_error(made.error().message);
    auto* cell = new DeviceCell(std::move(*made));
    return result_handle(static_cast<Address>(reinterpret_cast<std::uintptr_t>(cell)));
}

// Runs `call` on the cell's device under a shared borrow.
template <class F> Address shared_call(Address handle, F&& call) {
    DeviceCell& cell = *cell_at(handle);
    BorrowGuard guard(cell, Borrow::shared);
    if (!guard.granted())
        return result_error(kInUse);
    return call(cell.device);
}

} // namespace
} // namespace tw::wasm

using namespace tw;
using namespace tw::wasm;

TW_EXPORT(tw_alloc) Address tw_alloc(std::uint32_t size) {
    void* memory = std::malloc(size == 0 ? 1 : size);
    if (memory == nullptr)
        std::abort();
    return static_cast<Address>(reinterpret_cast<std::uintptr_t>(memory));
}

TW_EXPORT(tw_free) void tw_free(Address address) {
    std::free(reinterpret_cast<void*>(static_cast<std::uintptr_t>(address)));
}

TW_EXPORT(device_create) Address device_create(Address identity, std::uint32_t length) {
    return new_cell(device::Device::create(view(identity, length)));
}

TW_EXPORT(device_restore) Address device_restore(Address state, std::uint32_t length) {
    return new_cell(device::Device::restore(view(state, length)));
}

TW_EXPORT(device_exportState) Address device_exportState(Address handle) {
    return shared_call(handle, [](device::Device& d) { return result_bytes(d.export_state()); });
}

TW_EXPORT(device_signatureKey) Address device_signatureKey(Address handle) {
    return shared_call(handle, [](device::Device& d) { return result_bytes(d.signature_key()); });
}

TW_EXPORT(device_credential) Address device_credential(Address handle) {
    return shared_call(handle, [](device::Device& d) { return result_bytes(d.credential()); });
}

TW_EXPORT(device_keyPackages) Address device_keyPackages(Address handle, std::int32_t count) {
    return shared_call(handle, [count](device::Device& d) {
        auto packages = d.key_packages(static_cast<std::uint32_t>(count));
        return packages ? result_list(*packages) : result_error(packages.error().message);
    });
}

TW_EXPORT(device_lastResortKeyPackage) Address device_lastResortKeyPackage(Address handle) {
    return shared_call(handle, [](device::Device& d) {
        auto package = d.last_resort_key_package();
        return package ? result_bytes(*package) : result_error(package.error().message);
    });
}

TW_EXPORT(device_free) Address device_free(Address handle) {
    DeviceCell* cell = cell_at(handle);
    if (in_use(*cell))
        return result_error(kStillInUse);
    delete cell;
    return result_empty();
}
