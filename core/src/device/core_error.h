// The texts of the errors every Device call reports.
#pragma once

#include <string_view>

namespace tw::device {

inline constexpr std::string_view kUnknownGroup = "unknown chat group";
inline constexpr std::string_view kUnreadableMessage = "message could not be read";
// Device::restore reports a missing signing key pair and a mismatched one with this same text.
inline constexpr std::string_view kDamagedState = "saved state is damaged or from an unknown version";
// The 64 repeats kIdentityMaxBytes from device.h, so the two must change together.
inline constexpr std::string_view kBadIdentity = "identity must be 1-64 bytes";
inline constexpr std::string_view kNoSuchMembers = "no such members";
inline constexpr std::string_view kBadExportRequest = "bad export request";

} // namespace tw::device
