// minisign signatures over libsodium: a public key given as Base64 of its key file, a signature as
// Base64 of its signature file. "ED" signs the BLAKE2b-512 hash of the file, "Ed" the file itself;
// the global signature covers the signature and the trusted comment.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>

namespace velmor::platform {

inline constexpr std::string_view kSignatureFailed = "The signature verification failed";
inline constexpr std::string_view kDifferentKey =
    "The signature was created with a different key than the one provided";

struct MinisignPublicKey {
    std::array<std::uint8_t, 8> key_id{};
    std::array<std::uint8_t, 32> key{};
};

// Reads Base64 of a public-key file ("untrusted comment: ...", then the key line).
std::expected<MinisignPublicKey, std::string> parse_minisign_public_key(std::string_view base64_file);

// Verifies Base64 of a signature file over the bytes and returns its trusted comment. Failures are
// kDifferentKey for a signature by another key and kSignatureFailed for any other defect.
std::expected<std::string, std::string> verify_minisign(const MinisignPublicKey& key,
                                                        std::string_view base64_signature,
                                                        std::span<const std::uint8_t> bytes);

} // namespace velmor::platform
