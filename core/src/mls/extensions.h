// Extension lists (RFC 9420 §13) and the extension types the core knows.
#pragma once

#include "codec/tls.h"
#include "util/bytes.h"
#include "util/result.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace tw::mls {

inline constexpr std::uint16_t kApplicationIdExtension = 0x0001;
inline constexpr std::uint16_t kRatchetTreeExtension = 0x0002;
inline constexpr std::uint16_t kRequiredCapabilitiesExtension = 0x0003;
inline constexpr std::uint16_t kExternalSendersExtension = 0x0005;
// Marks a KeyPackage that may be used more than once (its keys outlive a Welcome).
inline constexpr std::uint16_t kLastResortExtension = 0x000a;

struct Extension {
    std::uint16_t type = 0;
    Bytes data;
    bool operator==(const Extension&) const = default;
};

void write_extensions(codec::Writer& out, const std::vector<Extension>& extensions);
// Fails on a repeated extension type.
Result<std::vector<Extension>> read_extensions(codec::Reader& in);

bool has_extension(const std::vector<Extension>& extensions, std::uint16_t type);
std::optional<ByteView> find_extension(const std::vector<Extension>& extensions, std::uint16_t type);

// The extension types every client supports without listing them in its capabilities.
bool is_default_extension(std::uint16_t type);

} // namespace tw::mls
