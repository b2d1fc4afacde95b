// The in-memory cache of the two keychain secrets: the refresh token and the vault key. Each field
// has its own lock, and no lock is held across a keychain call.
#pragma once

#include "keychain_store.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <variant>

namespace velmor {

inline constexpr std::size_t TOKEN_MAX_BYTES = 512;
inline constexpr std::size_t VAULT_KEY_BYTES = 32;
inline constexpr const char* REFRESH_TOKEN_ACCOUNT = "refresh-token";
inline constexpr const char* VAULT_KEY_ACCOUNT = "vault-key";

using VaultKeyBytes = std::array<std::uint8_t, VAULT_KEY_BYTES>;
// Draws VAULT_KEY_BYTES from the OS random source, or its error text.
using RandomSource = std::function<std::expected<VaultKeyBytes, std::string>()>;
std::expected<VaultKeyBytes, std::string> os_random_key();

// Standard padded Base64: always 44 characters.
std::string encode_vault_key(const VaultKeyBytes& bytes);

struct NotLoaded {};
struct Absent {};
using CachedToken = std::variant<NotLoaded, Absent, std::string>;

class KeychainCache {
  public:
    std::expected<std::optional<std::string>, std::string> token_get(SecretStore& store);
    // "bad token" unless the token is 1 to TOKEN_MAX_BYTES bytes without a NUL.
    std::expected<void, std::string> token_set(SecretStore& store, const std::string& token);
    std::expected<void, std::string> token_clear(SecretStore& store);
    // Reads the key, or creates and stores one when the keychain positively has none. The own
    // commands all run on the main thread, so two calls can never both create a key.
    std::expected<std::string, std::string> vault_key(SecretStore& store,
                                                      const RandomSource& random = os_random_key);

  private:
    std::mutex token_lock_;
    CachedToken cached_refresh_token_ = NotLoaded{};
    std::mutex vault_key_lock_;
    std::optional<std::string> cached_vault_key_;
};

} // namespace velmor
