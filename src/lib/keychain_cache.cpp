/*
 * Serves the refresh token and the vault key from memory, going to the SecretStore only when
 * memory has no answer. Reads fill the cache after the store has replied, and a failed read leaves
 * it unfilled, so the next call asks again. The vault key is generated on first use and stored
 * before it is handed out.
 */
#include "keychain_cache.h"

#include "platform/gobject_ptr.h"

#include <cerrno>
#include <cstring>
#include <glib.h>
#include <sys/random.h>

namespace velmor {

std::expected<VaultKeyBytes, std::string> os_random_key() {
    VaultKeyBytes bytes{};
    std::size_t filled = 0;
    // getrandom may return fewer bytes than asked for or be interrupted by a signal, so the loop
    // continues from the bytes already filled.
    while (filled < bytes.size()) {
        ssize_t got = getrandom(bytes.data() + filled, bytes.size() - filled, 0);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return std::unexpected(std::string(std::strerror(errno)));
        }
        filled += static_cast<std::size_t>(got);
    }
    return bytes;
}

// 32 bytes make ten groups of three plus two left over: 11 groups of 4 characters, 44 in all. The
// GLib buffer is freed after the copy.
std::string encode_vault_key(const VaultKeyBytes& bytes) {
    const platform::GCharPtr text(g_base64_encode(bytes.data(), bytes.size()));
    return std::string(text.get());
}

std::expected<std::optional<std::string>, std::string> KeychainCache::token_get(SecretStore& store) {
    {
        std::lock_guard lock(token_lock_);
        if (auto* token = std::get_if<std::string>(&cached_refresh_token_))
            return std::optional<std::string>(*token);
        // Absence is cached too: once the keychain has reported no token, later calls skip it
        // until token_set stores one.
        if (std::holds_alternative<Absent>(cached_refresh_token_))
            return std::optional<std::string>{};
    }
    auto read = store.read(REFRESH_TOKEN_ACCOUNT);
    if (!read)
        return std::unexpected(read.error());
    std::lock_guard lock(token_lock_);
    if (*read)
        cached_refresh_token_ = **read;
    else
        cached_refresh_token_ = Absent{};
    return *read;
}

std::expected<void, std::string> KeychainCache::token_set(SecretStore& store, const std::string& token) {
    // The keychain keeps text up to its first NUL: a token holding one would come back changed.
    if (token.empty() || token.size() > TOKEN_MAX_BYTES || token.find('\0') != std::string::npos)
        return std::unexpected(std::string("bad token"));
    // The store comes first: if the write fails, the cache still holds the previous state.
    if (auto written = store.write(REFRESH_TOKEN_ACCOUNT, token); !written)
        return written;
    std::lock_guard lock(token_lock_);
    cached_refresh_token_ = token;
    return {};
}

std::expected<void, std::string> KeychainCache::token_clear(SecretStore& store) {
    {
        std::lock_guard lock(token_lock_);
        // Forgotten before the removal is tried, so even if that fails, token_get on this cache
        // reports no token.
        cached_refresh_token_ = Absent{};
    }
    return store.remove(REFRESH_TOKEN_ACCOUNT);
}

std::expected<std::string, std::string> KeychainCache::vault_key(SecretStore& store,
                                                                 const RandomSource& random) {
    {
        std::lock_guard lock(vault_key_lock_);
        if (cached_vault_key_)
            return *cached_vault_key_;
    }
    auto read = store.read(VAULT_KEY_ACCOUNT);
    // An error must not lead to key creation: an existing key may merely be unreadable now, and a
    // new one would take its place.
    if (!read)
        return std::unexpected(read.error());
    std::string key;
    if (*read) {
        key = **read;
    } else {
        auto bytes = random();
        if (!bytes)
            return std::unexpected(bytes.error());
        key = encode_vault_key(*bytes);
        // A key that could not be stored is neither cached nor returned; otherwise data could be
        // encrypted under a key that is gone after a restart.
        if (auto written = store.write(VAULT_KEY_ACCOUNT, key); !written)
            return std::unexpected(written.error());
    }
    std::lock_guard lock(vault_key_lock_);
    cached_vault_key_ = key;
    return key;
}

} // namespace velmor
