// Semantic versions (SemVer 2.0.0): strict parsing and precedence.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmor::platform {

struct SemVer {
    std::uint64_t major = 0;
    std::uint64_t minor = 0;
    std::uint64_t patch = 0;
    std::vector<std::string> pre_release; // dot-separated identifiers; empty for a release
    std::string build;                    // build metadata; ignored by precedence
};

// "MAJOR.MINOR.PATCH[-PRE][+BUILD]" exactly: no "v" prefix, no leading zeros in numbers, no missing
// parts. Anything else gives nothing.
std::optional<SemVer> parse_semver(std::string_view text);

// Precedence: numbers first, a pre-release below its release, identifiers compared in order
// (numeric ones numerically and below alphanumeric ones, a shorter list below a longer one).
std::strong_ordering semver_precedence(const SemVer& a, const SemVer& b);

} // namespace velmor::platform
