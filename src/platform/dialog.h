// The dialog plug-in ("dialog"): registered with no operation the page is granted. Its page script
// replaces alert and confirm with calls that the permission lists refuse.
#pragma once

#include "platform/plugin.h"

namespace velmor::platform {

class DialogPlugin final : public Plugin {
  public:
    std::string_view name() const override { return "dialog"; }
    std::vector<std::string> page_scripts() const override;
};

} // namespace velmor::platform
