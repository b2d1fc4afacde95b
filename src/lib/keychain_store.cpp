/*
 * Reads, writes and removes text secrets in the desktop's Secret Service through libsecret. An
 * entry is identified by its service and account attributes under one schema, and the three
 * operations build these the same way, so they address the same entry. The calls are synchronous
 * and block the calling thread, possibly while the user answers an unlock prompt. GLib errors
 * become error strings, and smart pointers release what libsecret returns.
 */
#include "keychain_store.h"

#include "platform/gobject_ptr.h"

#include <libsecret/secret.h>
#include <memory>

namespace velmor {
namespace {

// Static because libsecret is given a pointer to it on every call. The entry with the null name
// ends the attribute list. Changing the schema name or the attributes would leave entries stored
// earlier unfound.
const SecretSchema* entry_schema() {
    static const SecretSchema schema = {"com.velmor.desktop.Secret",
                                        SECRET_SCHEMA_NONE,
                                        {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                         {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                         {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
                                        0,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr};
    return &schema;
}

// Frees the list nodes and drops the reference held on each item, so an item taken from the list
// must not be used after the list is gone.
struct ListFree {
    void operator()(GList* l) const { g_list_free_full(l, g_object_unref); }
};
struct HashUnref {
    void operator()(GHashTable* h) const { g_hash_table_unref(h); }
};
struct ValueUnref {
    void operator()(SecretValue* v) const { secret_value_unref(v); }
};

// Takes ownership of the error and copies its message before freeing it. The fallback covers calls
// that fail without setting an error.
std::string take_message(GError* error, const char* fallback) {
    const platform::GErrorPtr owned(error);
    return owned ? owned->message : fallback;
}

// The trailing nullptr ends the variable argument list and must stay last.
std::unique_ptr<GHashTable, HashUnref> attributes(const std::string& service, const std::string& account) {
    return std::unique_ptr<GHashTable, HashUnref>(secret_attributes_build(
        entry_schema(), "service", service.c_str(), "account", account.c_str(), nullptr));
}

} // namespace

// Three outcomes: the secret, an empty optional when the search finds no entry, and an error for
// everything else. KeychainCache creates a new vault key on the empty optional, so a failure must
// never be reported that way.
std::expected<std::optional<std::string>, std::string> SecretServiceStore::read(const std::string& account) {
    GError* error = nullptr;
    platform::GObjectPtr<SecretService> service(
        secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &error));
    if (!service)
        return std::unexpected(take_message(error, "the Secret Service is not available"));

    auto attrs = attributes(service_, account);
    // Asks for all matches, for locked ones to be unlocked, and for the secrets to be loaded along
    // with the items.
    auto flags =
        static_cast<SecretSearchFlags>(SECRET_SEARCH_ALL | SECRET_SEARCH_UNLOCK | SECRET_SEARCH_LOAD_SECRETS);
    std::unique_ptr<GList, ListFree> items(
        secret_service_search_sync(service.get(), entry_schema(), attrs.get(), flags, nullptr, &error));
    // Checked before the list, because a null list is also what a successful search without
    // matches returns.
    if (error)
        return std::unexpected(take_message(error, ""));
    if (!items)
        return std::optional<std::string>{};

    // The first match is used; the pointer is borrowed from the list, which stays alive to the end
    // of the function.
    auto* item = static_cast<SecretItem*>(items->data);
    // An item can still be locked after the search, for instance when the user dismisses the
    // prompt.
    if (secret_item_get_locked(item))
        return std::unexpected(std::string("the keychain entry is locked"));
    std::unique_ptr<SecretValue, ValueUnref> value(secret_item_get_secret(item));
    // The search may return an item without its secret, so it is loaded explicitly once and
    // fetched again.
    if (!value) {
        if (!secret_item_load_secret_sync(item, nullptr, &error))
            return std::unexpected(take_message(error, "the keychain did not return the secret"));
        value.reset(secret_item_get_secret(item));
        if (!value)
            return std::unexpected(std::string("the keychain did not return the secret"));
    }
    // Null when the value's content type is not plain text. The text belongs to the value and is
    // copied into the returned string.
    const gchar* text = secret_value_get_text(value.get());
    if (!text)
        return std::unexpected(std::string("the keychain entry does not hold text"));
    return std::optional<std::string>(text);
}

std::expected<void, std::string> SecretServiceStore::write(const std::string& account,
                                                           const std::string& secret) {
    GError* error = nullptr;
    std::string label = "Velmor " + account;
    auto attrs = attributes(service_, account);
    // Storing under attributes that already exist updates that entry instead of adding a second
    // one. The secret is passed as a C string, so it ends at its first NUL.
    if (!secret_password_storev_sync(entry_schema(), attrs.get(), SECRET_COLLECTION_DEFAULT, label.c_str(),
                                     secret.c_str(), nullptr, &error))
        return std::unexpected(take_message(error, "the keychain refused the entry"));
    return {};
}

std::expected<void, std::string> SecretServiceStore::remove(const std::string& account) {
    GError* error = nullptr;
    auto attrs = attributes(service_, account);
    // FALSE without an error means there was nothing to delete.
    if (!secret_password_clearv_sync(entry_schema(), attrs.get(), nullptr, &error) && error)
        return std::unexpected(take_message(error, ""));
    return {};
}

} // namespace velmor
