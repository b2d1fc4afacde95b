// The updater plug-in: holds the update endpoints and the signature public key of the run
// context. The update service drives it; the page is granted none of its operations.
#pragma once

#include "plugin.h"

#include <string>
#include <vector>

namespace velmor::platform {

class UpdaterPlugin final : public Plugin {
  public:
    std::string_view name() const override { return "updater"; }
    std::expected<void, std::string> initialize(App& app) override;

    const std::vector<std::string>& endpoints() const { return endpoints_; }
    const std::string& public_key() const { return public_key_; }

  private:
    std::vector<std::string> endpoints_;
    std::string public_key_;
};

} // namespace velmor::platform
