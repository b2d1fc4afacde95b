/*
 * Prepares the update request and reads its answer. expand_endpoint fills the placeholders of the
 * endpoint URL, and platform_keys turns the same variables into the keys under which
 * parse_manifest looks for a download. The manifest is checked field by field, and the first
 * problem comes back as text instead of an exception. The Content-Length reader used by the HTTP
 * code is here too.
 */
#include "platform/update_manifest.h"

#include "platform/ipc.h"
#include "platform/semver.h"

#include <array>
#include <charconv>
#include <utility>

namespace velmor::platform {
namespace {

// The search goes on behind the inserted text, so a value that contains the pattern cannot loop.
// `from` must not be empty: it would match everywhere without end.
void replace_all(std::string& text, std::string_view from, std::string_view to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

// A missing field, a wrong type and an empty string give the same error; `where` is appended to
// name the platform entry.
std::expected<std::string, std::string> text_field(const Json& object, const char* key, const char* where) {
    auto it = object.find(key);
    if (it == object.end() || !it->is_string() || it->get<std::string>().empty()) {
        return std::unexpected(std::string("the update manifest has no ") + key + where);
    }
    return it->get<std::string>();
}

// Missing and null both mean "not given"; any other type than text is an error.
std::expected<std::optional<std::string>, std::string> optional_text(const Json& object, const char* key) {
    auto it = object.find(key);
    if (it == object.end() || it->is_null()) {
        return std::nullopt;
    }
    if (!it->is_string()) {
        return std::unexpected(std::string("the update manifest's ") + key + " is not text");
    }
    return it->get<std::string>();
}

} // namespace

// Each placeholder is replaced in its plain and its percent-encoded form, the latter with
// upper-case hex digits only. With target "linux" and arch "x86_64", "{{target}}/{{arch}}" becomes
// "linux/x86_64". Unknown names stay as they are.
std::string expand_endpoint(std::string_view endpoint, const EndpointVariables& variables) {
    const std::array<std::pair<std::string_view, const std::string*>, 4> names{{
        {"current_version", &variables.current_version},
        {"target", &variables.target},
        {"arch", &variables.arch},
        {"bundle_type", &variables.bundle_type},
    }};
    std::string url(endpoint);
    for (const auto& [name, value] : names) {
        replace_all(url, "{{" + std::string(name) + "}}", *value);
        replace_all(url, "%7B%7B" + std::string(name) + "%7D%7D", *value);
    }
    return url;
}

// The order is the preference, as parse_manifest takes the first match: "linux", "x86_64" and
// "deb" give "linux-x86_64-deb", then "linux-x86_64".
std::vector<std::string> platform_keys(const EndpointVariables& variables) {
    std::string key = variables.target + "-" + variables.arch;
    if (variables.bundle_type.empty() || variables.bundle_type == "unknown") {
        return {key};
    }
    return {key + "-" + variables.bundle_type, key};
}

std::expected<UpdateRelease, std::string> parse_manifest(std::string_view body,
                                                         const std::vector<std::string>& keys) {
    // With exceptions turned off, malformed JSON yields a discarded value, which the next check
    // catches.
    const Json manifest = Json::parse(body, nullptr, false);
    if (manifest.is_discarded() || !manifest.is_object()) {
        return std::unexpected(std::string("the update manifest is not a JSON object"));
    }
    UpdateRelease release;
    auto version = text_field(manifest, "version", "");
    if (!version) {
        return std::unexpected(version.error());
    }
    if (!parse_semver(*version)) {
        return std::unexpected("the update manifest's version is not a semantic version: " + *version);
    }
    release.version = std::move(*version);
    auto notes = optional_text(manifest, "notes");
    auto pub_date = optional_text(manifest, "pub_date");
    if (!notes || !pub_date) {
        return std::unexpected(!notes ? notes.error() : pub_date.error());
    }
    release.notes = std::move(*notes);
    release.pub_date = std::move(*pub_date);

    // A manifest without "platforms" carries url and signature at its top level, and the keys then
    // play no part.
    const Json* entry = &manifest;
    std::string where;
    if (auto platforms = manifest.find("platforms"); platforms != manifest.end()) {
        if (!platforms->is_object()) {
            return std::unexpected(std::string("the update manifest's platforms is not an object"));
        }
        entry = nullptr;
        for (const std::string& key : keys) {
            // An entry that is not an object is passed over, so a more general key can still
            // match.
            if (auto found = platforms->find(key); found != platforms->end() && found->is_object()) {
                entry = &*found;
                where = " for " + key;
                break;
            }
        }
        // Names the last key, which platform_keys makes the general one.
        if (entry == nullptr) {
            return std::unexpected("the update manifest has no entry for " +
                                   (keys.empty() ? "" : keys.back()));
        }
    }
    auto url = text_field(*entry, "url", where.c_str());
    auto signature = text_field(*entry, "signature", where.c_str());
    if (!url || !signature) {
        return std::unexpected(!url ? url.error() : signature.error());
    }
    release.url = std::move(*url);
    // Carried on as text; this function does not verify it.
    release.signature = std::move(*signature);
    return release;
}

// Accepts one leading plus sign and then digits only: "+42" gives 42, while "++4", "-1", "4 2" and
// an empty value give nullopt.
std::optional<std::uint64_t> parse_content_length(std::string_view value) {
    if (value.starts_with('+')) {
        value.remove_prefix(1);
    }
    if (value.empty() || value.find_first_not_of("0123456789") != std::string_view::npos) {
        return std::nullopt;
    }
    std::uint64_t length = 0;
    auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), length);
    // Digits beyond 64 bits, such as 18446744073709551616, are reported as out of range and count
    // as unreadable, not as a wrapped number.
    if (error != std::errc() || end != value.data() + value.size()) {
        return std::nullopt;
    }
    return length;
}

} // namespace velmor::platform
