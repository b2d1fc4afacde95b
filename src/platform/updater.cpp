/*
 * Finds, fetches, verifies and installs a newer release for the running program. UpdaterPlugin
 * copies the run context into settings, and make_updater parses the key and running version from
 * them before it builds an HttpUpdater. From there check yields a release, download fetches its
 * file and passes it through verify, and install hands bytes to the installer for the bundle type.
 * The updater keeps no release between calls, so the caller carries the UpdateRelease and the
 * bytes from one step to the next.
 */
#include "platform/updater.h"

#include "platform/app.h"
#include "platform/dev_ca.h"
#include "platform/minisign.h"
#include "platform/semver.h"
#include "platform/update_install.h"

#include <glib.h>

namespace velmor::platform {
namespace {

// Compares whole tokens separated by a space or tab, not substrings. With version "0.2.0", the
// comment "file:a version:0.2.0" matches at its second token, while "version:0.2.0-rc1" does not
// match at all.
bool names_version(std::string_view trusted_comment, std::string_view version) {
    const std::string wanted = "version:" + std::string(version);
    std::size_t start = 0;
    // The bound includes size() so that a comment ending in a separator gives one last empty
    // token; substr at exactly size() is valid and returns an empty view.
    while (start <= trusted_comment.size()) {
        std::size_t end = trusted_comment.find_first_of(" \t", start);
        if (trusted_comment.substr(start, end == std::string_view::npos ? end : end - start) == wanted) {
            return true;
        }
        if (end == std::string_view::npos) {
            break;
        }
        start = end + 1;
    }
    return false;
}

class HttpUpdater final : public Updater {
  public:
    HttpUpdater(UpdaterSettings settings, MinisignPublicKey key, SemVer current)
        : settings_(std::move(settings)), key_(key), current_(std::move(current)) {}

    std::expected<std::optional<UpdateRelease>, std::string> check() override {
        // Returned as it stands when the endpoint list is empty, since the loop then never
        // replaces it.
        std::string last_error = "no update endpoint is configured";
        for (const std::string& endpoint : settings_.endpoints) {
            auto offered = ask(expand_endpoint(endpoint, settings_.variables));
            // A successful answer ends the search even when it holds no release. Later endpoints
            // are asked only after a failure, and if all fail the caller sees the last error.
            if (offered) {
                return offered;
            }
            last_error = offered.error();
        }
        return std::unexpected(last_error);
    }

    std::expected<Bytes, std::string> download(const UpdateRelease& release,
                                               const ChunkObserver& on_chunk) override {
        // The observer gets chunks while the transfer runs, before the signature is checked, so it
        // must not treat them as verified content.
        auto response = https_get(
            {release.url, "application/octet-stream", settings_.download_limits, settings_.extra_ca_pem},
            on_chunk);
        if (!response) {
            return std::unexpected(response.error());
        }
        if (response->status < 200 || response->status > 299) {
            return std::unexpected("Download request failed with status: " +
                                   std::to_string(response->status) + " " + response->reason);
        }
        // The signature covers the complete file, so the check waits for the whole body; on
        // failure the caller gets the error and no bytes.
        if (auto verified = verify(release, response->body); !verified) {
            return std::unexpected(verified.error());
        }
        return std::move(response->body);
    }

    std::expected<void, std::string> verify(const UpdateRelease& release,
                                            std::span<const std::uint8_t> bytes) const override {
        auto trusted = verify_minisign(key_, release.signature, bytes);
        if (!trusted) {
            return std::unexpected(trusted.error());
        }
        // The manifest is unsigned: only the trusted comment ties the file to the offered version.
        if (!names_version(*trusted, release.version)) {
            return std::unexpected(std::string(kSignatureFailed));
        }
        return {};
    }

    std::expected<void, std::string> install(std::span<const std::uint8_t> bytes) const override {
        // No signature is checked here. The caller must pass bytes that download returned or
        // verify accepted.
        return install_update(settings_.variables.bundle_type, settings_.appimage_path, bytes);
    }

  private:
    std::expected<std::optional<UpdateRelease>, std::string> ask(const std::string& url) const {
        auto response =
            https_get({url, "application/json", settings_.manifest_limits, settings_.extra_ca_pem});
        if (!response) {
            return std::unexpected(response.error());
        }
        // 204 means there is no update. It must be handled before the range test below, which
        // would accept it and send a body without a manifest to the parser.
        if (response->status == 204) {
            return std::nullopt;
        }
        if (response->status < 200 || response->status > 299) {
            return std::unexpected("the update endpoint answered " + std::to_string(response->status) + " " +
                                   response->reason);
        }
        std::string_view body(reinterpret_cast<const char*>(response->body.data()), response->body.size());
        auto release = parse_manifest(body, platform_keys(settings_.variables));
        if (!release) {
            return std::unexpected(release.error());
        }
        auto offered = parse_semver(release->version); // parse_manifest has checked it
        // Only a strictly greater version is offered. When 0.1.13 runs, 0.1.13 and 0.1.9 both give
        // none, because 9 is compared with 13 as a number, while 0.2.0 is offered.
        if (!offered || semver_precedence(*offered, current_) != std::strong_ordering::greater) {
            return std::nullopt;
        }
        return std::move(*release);
    }

    UpdaterSettings settings_;
    MinisignPublicKey key_;
    SemVer current_;
};

} // namespace

std::expected<std::shared_ptr<Updater>, std::string> make_updater(const UpdaterSettings& settings) {
    auto key = parse_minisign_public_key(settings.public_key);
    if (!key) {
        return std::unexpected(key.error());
    }
    auto current = parse_semver(settings.variables.current_version);
    if (!current) {
        return std::unexpected("the running version is not a semantic version: " +
                               settings.variables.current_version);
    }
    return std::make_shared<HttpUpdater>(settings, *key, std::move(*current));
}

// Chosen at compile time, so it names the CPU the program was built for. The value goes into the
// endpoint and the platform keys, and a target without a branch stops the build.
std::string_view update_arch() {
#if defined(__x86_64__)
    return "x86_64";
#elif defined(__aarch64__)
    return "aarch64";
#elif defined(__i386__)
    return "i686";
#elif defined(__arm__)
    return "armv7";
#elif defined(__riscv) && __riscv_xlen == 64
    return "riscv64";
#else
#error "unknown CPU architecture for updates"
#endif
}

// Only gathers settings. The key and version are not parsed until build() runs, so an unreadable
// one is reported there and not at start-up.
std::expected<void, std::string> UpdaterPlugin::initialize(App& app) {
    const RunContext& context = app.context();
    settings_.endpoints = context.update_endpoints;
    settings_.public_key = context.update_public_key;
    settings_.variables = {context.version, "linux", std::string(update_arch()),
                           current_bundle_type(context.bundle_type)};
    // g_getenv returns null for an unset variable, and a std::string must not be assigned from
    // null.
    const char* appimage = g_getenv("APPIMAGE");
    settings_.appimage_path = appimage != nullptr ? appimage : "";
    settings_.extra_ca_pem = dev_ca_pem();
    return {};
}

} // namespace velmor::platform
