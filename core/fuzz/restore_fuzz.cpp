// Device::restore on arbitrary bytes: it either refuses with the damaged-state text or gives a
// device whose export restores to the same bytes.
#include "device/core_error.h"
#include "device/device.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto restored = tw::device::Device::restore({data, size});
    if (!restored) {
        if (restored.error().message != tw::device::kDamagedState)
            std::abort();
        return 0;
    }
    tw::Bytes exported = restored->export_state();
    auto again = tw::device::Device::restore(exported);
    if (!again || again->export_state() != exported)
        std::abort();
    return 0;
}
