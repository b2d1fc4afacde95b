// The HTTP bridge plug-in: the page's fetch through the shell, with streamed bodies in both
// directions, cancellation, the URL scope checked before any traffic and at every redirect hop,
// and a cookie file of its own.
#pragma once

#include "plugin.h"
#include "resources.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace velmor::platform {

class HttpBridge final : public Plugin {
  public:
    struct Options {
        // Empty: the cookie file in the program's data directory.
        std::filesystem::path cookie_file;
        // A certificate authority trusted besides the system's (PEM).
        std::optional<std::string> extra_ca_pem;
    };

    // The program's bridge: the default cookie file, and the development CA where the build has one.
    HttpBridge();
    explicit HttpBridge(Options options);
    ~HttpBridge() override;

    std::string_view name() const override { return "http"; }
    std::expected<void, std::string> initialize(App& app) override;
    bool handle(const std::string& command, IpcCall& call, Reply& reply) override;

    // Works against a resource table of its own choosing (initialize uses the App's).
    std::expected<void, std::string> attach(ResourceTable& resources);

    struct Session;

  private:
    Options options_;
    std::shared_ptr<Session> session_;
};

} // namespace velmor::platform
