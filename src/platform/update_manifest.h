// The updater's release manifest: the endpoint template, the platform entry, the offered release,
// and the download's Content-Length.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmor::platform {

// The updater's handle of an offered release.
struct UpdateRelease {
    std::string version; // as the manifest gives it
    std::optional<std::string> notes;
    std::optional<std::string> pub_date;
    std::string url;       // the file to download
    std::string signature; // Base64 of the minisign signature file
};

struct EndpointVariables {
    std::string current_version; // "0.1.13"
    std::string target;          // "linux"
    std::string arch;            // "x86_64"
    std::string bundle_type;     // "deb", "rpm", "appimage" or "unknown"
};

// Replaces "{{current_version}}", "{{target}}", "{{arch}}" and "{{bundle_type}}", both plain and
// percent-encoded ("%7B%7Btarget%7D%7D").
std::string expand_endpoint(std::string_view endpoint, const EndpointVariables& variables);

// The keys of the manifest's "platforms" object to try, in order: "linux-x86_64-deb" (when the
// package type is known), then "linux-x86_64".
std::vector<std::string> platform_keys(const EndpointVariables& variables);

// Reads a manifest: "version" (a semantic version), optional "notes" and "pub_date", and "url" and
// "signature" at the top level or in the first "platforms" entry of `keys` that exists.
std::expected<UpdateRelease, std::string> parse_manifest(std::string_view body,
                                                         const std::vector<std::string>& keys);

// A Content-Length value as the download reports it: digits with an optional leading "+", within
// 64 bits; anything else gives nothing.
std::optional<std::uint64_t> parse_content_length(std::string_view value);

} // namespace velmor::platform
