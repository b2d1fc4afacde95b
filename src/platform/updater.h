// The updater plug-in: builds updaters from the run context's endpoints and signature public key.
// An updater asks the endpoint for a release newer than the running version, downloads and
// verifies it, and installs it for the installed package type. The update service drives it; the
// page is granted none of its operations.
#pragma once

#include "plugin.h"
#include "update_http.h"
#include "update_manifest.h"

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace velmor::platform {

inline constexpr std::uint64_t kMaxUpdateBytes = 512ull * 1024 * 1024;
inline constexpr std::uint64_t kMaxManifestBytes = 1024 * 1024;

class Updater {
  public:
    virtual ~Updater() = default;
    // The manifest request: a release greater than the running version, or none.
    virtual std::expected<std::optional<UpdateRelease>, std::string> check() = 0;
    // Downloads the release's file, reporting each chunk, then verifies its signature.
    virtual std::expected<Bytes, std::string> download(const UpdateRelease& release,
                                                       const ChunkObserver& on_chunk) = 0;
    // The signature check: minisign with the configured key, the trusted comment naming the version.
    virtual std::expected<void, std::string> verify(const UpdateRelease& release,
                                                    std::span<const std::uint8_t> bytes) const = 0;
    // Installs verified bytes for the installed package type.
    virtual std::expected<void, std::string> install(std::span<const std::uint8_t> bytes) const = 0;
};

struct UpdaterSettings {
    std::vector<std::string> endpoints;
    std::string public_key; // Base64 of a minisign public-key file
    EndpointVariables variables;
    std::string appimage_path; // the file an "appimage" install replaces
    std::optional<std::string> extra_ca_pem;
    HttpLimits manifest_limits{kMaxManifestBytes};
    HttpLimits download_limits{kMaxUpdateBytes};
};

// Fails when the public key or the running version cannot be read.
std::expected<std::shared_ptr<Updater>, std::string> make_updater(const UpdaterSettings& settings);

// The CPU architecture as the endpoint names it ("x86_64", "aarch64", ...).
std::string_view update_arch();

class UpdaterPlugin final : public Plugin {
  public:
    std::string_view name() const override { return "updater"; }
    std::expected<void, std::string> initialize(App& app) override;

    const UpdaterSettings& settings() const { return settings_; }
    std::expected<std::shared_ptr<Updater>, std::string> build() const { return make_updater(settings_); }

  private:
    UpdaterSettings settings_;
};

} // namespace velmor::platform
