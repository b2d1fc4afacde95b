// The keychain store and its cache against a real Secret Service (gnome-keyring on a private bus).
#include "lib/keychain_cache.h"
#include "lib/keychain_store.h"

#include <glib.h>
#include <gtest/gtest.h>
#include <libsecret/secret.h>

namespace velmor {
namespace {

// The store files its items under this service name, and the last test searches the keyring by the
// same name, so both must use this constant.
constexpr const char* kService = "com.velmor.desktop";

// A store that refuses to be read: what a locked or broken keychain looks like to the cache.
class UnreadableStore final : public SecretStore {
  public:
    // The inner store is held by reference and must outlive this one. Writes and removals reach
    // it, so a key wrongly replaced would show up in the real keychain.
    explicit UnreadableStore(SecretStore& inner) : inner_(inner) {}
    std::expected<std::optional<std::string>, std::string> read(const std::string&) override {
        // This is a failed read, not a successful one holding nullopt. The cache has to tell the
        // two apart, because only a true absence may lead to a new key.
        return std::unexpected(std::string("the keychain is locked"));
    }
    std::expected<void, std::string> write(const std::string& account, const std::string& secret) override {
        // Counted before forwarding, so even an attempt that the inner store rejects is seen.
        ++writes;
        return inner_.write(account, secret);
    }
    std::expected<void, std::string> remove(const std::string& account) override {
        return inner_.remove(account);
    }
    int writes = 0;

  private:
    SecretStore& inner_;
};

class KeychainSession : public ::testing::Test {
  protected:
    // The tests share one real keyring, so each starts by removing what an earlier one left.
    // Removing an absent item has to succeed here, and a failed assertion keeps the test body from
    // running.
    void SetUp() override {
        ASSERT_TRUE(store.remove(REFRESH_TOKEN_ACCOUNT).has_value());
        ASSERT_TRUE(store.remove(VAULT_KEY_ACCOUNT).has_value());
    }
    // Reads straight from the store, past any cache. A failed read is recorded as a test failure
    // and then returned as nullopt, so the caller's comparison can still run.
    std::optional<std::string> stored(const char* account) {
        auto read = store.read(account);
        EXPECT_TRUE(read.has_value()) << read.error();
        return read.value_or(std::nullopt);
    }
    SecretServiceStore store{kService};
};

TEST_F(KeychainSession, TokenRoundTripsThroughTheKeychain) {
    KeychainCache first;
    ASSERT_TRUE(first.token_set(store, "refresh-1").has_value());
    EXPECT_EQ(stored(REFRESH_TOKEN_ACCOUNT), "refresh-1");

    // A new cache remembers nothing, which stands for a restart: its answer has to come from the
    // keychain.
    KeychainCache after_restart;
    EXPECT_EQ(after_restart.token_get(store).value(), "refresh-1");

    ASSERT_TRUE(after_restart.token_clear(store).has_value());
    EXPECT_EQ(stored(REFRESH_TOKEN_ACCOUNT), std::nullopt);
    EXPECT_EQ(after_restart.token_get(store).value(), std::nullopt);
    EXPECT_EQ(KeychainCache().token_get(store).value(), std::nullopt);
    // Clearing what is not there succeeds.
    EXPECT_TRUE(KeychainCache().token_clear(store).has_value());
}

TEST_F(KeychainSession, TokenIsReadFromTheKeychainOnlyOnce) {
    KeychainCache absent;
    EXPECT_EQ(absent.token_get(store).value(), std::nullopt);
    // Writing directly to the store leaves the cache unaware. If it read again it would return
    // this token, so nullopt proves that it remembers the absence.
    ASSERT_TRUE(store.write(REFRESH_TOKEN_ACCOUNT, "written-behind").has_value());
    EXPECT_EQ(absent.token_get(store).value(), std::nullopt) << "a known absence is answered from the cache";

    KeychainCache present;
    ASSERT_TRUE(present.token_set(store, "set-here").has_value());
    // The reverse case: the item is gone from the store, so only the cache can still supply the
    // token.
    ASSERT_TRUE(store.remove(REFRESH_TOKEN_ACCOUNT).has_value());
    EXPECT_EQ(present.token_get(store).value(), "set-here") << "a set token is answered from the cache";
}

TEST_F(KeychainSession, TokenLengthIsCountedInBytes) {
    std::string four_byte_chars;
    for (int i = 0; i < 128; ++i)
        four_byte_chars += "\xF0\x9F\xA6\x89"; // 512 bytes, 128 characters
    // At 257 characters this would pass a limit of 512 characters, so only a count of bytes
    // refuses it. The 128-character text above sits exactly on the limit and must be accepted.
    std::string two_byte_overflow;
    for (int i = 0; i < 256; ++i)
        two_byte_overflow += "\xC3\xA9";
    two_byte_overflow += "x"; // 513 bytes, 257 characters

    struct Case {
        const char* what;
        std::string token;
        bool accepted;
    } cases[] = {
        {"empty", "", false},
        {"513 ASCII bytes", std::string(513, 'a'), false},
        {"513 bytes of multi-byte text", two_byte_overflow, false},
        {"512 bytes of multi-byte text", four_byte_chars, true},
        {"one byte", "t", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        KeychainCache cache;
        // A known earlier token lets the refused cases show that neither the keychain nor the
        // cache was changed.
        ASSERT_TRUE(cache.token_set(store, "before").has_value());
        auto set = cache.token_set(store, c.token);
        if (c.accepted) {
            ASSERT_TRUE(set.has_value()) << set.error();
            // Read through a new cache, so the value is what the keychain holds and not what the
            // setter remembered.
            EXPECT_EQ(KeychainCache().token_get(store).value(), c.token);
        } else {
            ASSERT_FALSE(set.has_value());
            EXPECT_EQ(set.error(), "bad token");
            EXPECT_EQ(stored(REFRESH_TOKEN_ACCOUNT), "before");
            EXPECT_EQ(cache.token_get(store).value(), "before");
        }
    }
}

TEST_F(KeychainSession, VaultKeyIsMadeOnceAndKeptAcrossRestarts) {
    auto key = KeychainCache().vault_key(store);
    ASSERT_TRUE(key.has_value()) << key.error();
    // 32 bytes make ten full groups of three and one of two: eleven groups of four characters, 44
    // in all, with a single "=" at the end.
    ASSERT_EQ(key->size(), 44u);
    EXPECT_EQ(key->back(), '=');
    gsize decoded_size = 0;
    // Only the decoded length is wanted, so the buffer GLib allocates is freed at once.
    g_free(g_base64_decode(key->c_str(), &decoded_size));
    EXPECT_EQ(decoded_size, VAULT_KEY_BYTES);
    EXPECT_EQ(stored(VAULT_KEY_ACCOUNT), *key);

    KeychainCache after_restart;
    EXPECT_EQ(after_restart.vault_key(store).value(), *key);
    EXPECT_EQ(after_restart.vault_key(store).value(), *key);
}

TEST_F(KeychainSession, UnreadableVaultKeyIsNeverReplaced) {
    // A real key must exist first, so that a replacement could be told from the original.
    auto original = KeychainCache().vault_key(store);
    ASSERT_TRUE(original.has_value());
    UnreadableStore unreadable(store);
    KeychainCache cache;
    auto key = cache.vault_key(unreadable);
    ASSERT_FALSE(key.has_value());
    EXPECT_EQ(key.error(), "the keychain is locked");
    EXPECT_EQ(unreadable.writes, 0);
    EXPECT_EQ(stored(VAULT_KEY_ACCOUNT), *original);
    // Nothing was cached: the next call reads again.
    EXPECT_EQ(cache.vault_key(store).value(), *original);
}

// Locks the session's keyring for good (no prompt can be answered here), so it runs last.
TEST_F(KeychainSession, LockedCollectionIsAnErrorNotAnAbsence) {
    // The key is made while the keyring is still open; the checks below need an existing item that
    // becomes unreadable.
    auto original = KeychainCache().vault_key(store);
    ASSERT_TRUE(original.has_value());

    GError* error = nullptr;
    // Without the load flag the service may have no collections to list, and there would be
    // nothing to lock.
    SecretService* service = secret_service_get_sync(SECRET_SERVICE_LOAD_COLLECTIONS, nullptr, &error);
    ASSERT_NE(service, nullptr);
    GList* collections = secret_service_get_collections(service);
    GList* locked = nullptr;
    ASSERT_GE(secret_service_lock_sync(service, collections, nullptr, &locked, &error), 1);
    g_list_free_full(locked, g_object_unref);
    g_list_free_full(collections, g_object_unref);

    // The read itself must fail. Success with nullopt would report the key as absent and invite
    // the cache to make another.
    EXPECT_FALSE(store.read(VAULT_KEY_ACCOUNT).has_value());
    EXPECT_FALSE(KeychainCache().vault_key(store).has_value());

    // Still the one key item, locked: nothing was made over it.
    GHashTable* attributes = g_hash_table_new(g_str_hash, g_str_equal);
    // The table has no destroy functions and only borrows these strings, which outlive it.
    g_hash_table_insert(attributes, (gpointer) "service", (gpointer)kService);
    g_hash_table_insert(attributes, (gpointer) "account", (gpointer)VAULT_KEY_ACCOUNT);
    // SECRET_SEARCH_ALL matters because the default returns at most one match, which would hide a
    // duplicate. No unlock flag is given, so the locked item is counted without a prompt.
    GList* items =
        secret_service_search_sync(service, nullptr, attributes, SECRET_SEARCH_ALL, nullptr, &error);
    EXPECT_EQ(g_list_length(items), 1u);
    g_list_free_full(items, g_object_unref);
    g_hash_table_unref(attributes);
    g_object_unref(service);
}

} // namespace
} // namespace velmor
