/*
 * Seals and opens the message that brings added members into a group: one encrypted GroupInfo
 * shared by all of them, and a GroupSecrets encrypted separately to each one's init key. Sealing
 * starts with the group info, because its ciphertext is the context of each per-member encryption.
 * A joiner goes the other way: open_group_secrets yields the joiner secret, and open_group_info
 * then needs the welcome secret, which the caller supplies.
 */
#include "mls/welcome.h"

#include "crypto/primitives.h"

#include <algorithm>

namespace tw::mls {
namespace {

// Used for both sealing and opening; the two sides must agree on it or decryption fails.
constexpr std::string_view kWelcomeLabel = "Welcome";

struct WelcomeKey {
    Bytes key;
    Bytes nonce;
    // Declaring a destructor suppresses the implicit move, so returning this struct may copy it;
    // each copy wipes its own buffers.
    ~WelcomeKey() {
        wipe(key);
        wipe(nonce);
    }
};

// A welcome secret gives one fixed key and nonce, so it may seal only one group info: AES-GCM
// loses its protection when a nonce repeats under the same key.
Result<WelcomeKey> welcome_key(ByteView welcome_secret) {
    const crypto::HkdfKey secret(welcome_secret);
    WelcomeKey key;
    key.key = TW_TRY(expand_with_label(secret, "key", {}, crypto::kAeadKeySize));
    key.nonce = TW_TRY(expand_with_label(secret, "nonce", {}, crypto::kAeadNonceSize));
    return key;
}

} // namespace

// `other` is taken by value, so after the swaps it holds the old secrets and its destructor wipes
// them. Self-assignment needs no special case.
GroupSecrets& GroupSecrets::operator=(GroupSecrets other) noexcept {
    std::swap(joiner_secret, other.joiner_secret);
    std::swap(path_secret, other.path_secret);
    std::swap(psks, other.psks);
    return *this;
}

GroupSecrets::~GroupSecrets() {
    wipe(joiner_secret);
    if (path_secret)
        wipe(*path_secret);
}

void write_welcome(codec::Writer& out, const Welcome& welcome) {
    out.u16(welcome.cipher_suite);
    out.vector([&](codec::Writer& items) {
        for (const EncryptedGroupSecrets& secrets : welcome.secrets) {
            items.opaque(secrets.new_member);
            write_hpke_ciphertext(items, secrets.encrypted_group_secrets);
        }
    });
    out.opaque(welcome.encrypted_group_info);
}

Result<Welcome> read_welcome(codec::Reader& in) {
    Welcome welcome;
    welcome.cipher_suite = TW_TRY(in.u16());
    // Checked before the rest is parsed, so an unsupported suite is reported as such and not as a
    // malformed entry.
    if (welcome.cipher_suite != kCipherSuite)
        return fail("welcome: unsupported cipher suite");
    codec::Reader secrets = TW_TRY(in.vector());
    while (!secrets.empty()) {
        EncryptedGroupSecrets entry;
        entry.new_member = TW_TRY(secrets.opaque());
        entry.encrypted_group_secrets = TW_TRY(read_hpke_ciphertext(secrets));
        welcome.secrets.push_back(std::move(entry));
    }
    welcome.encrypted_group_info = TW_TRY(in.opaque());
    return welcome;
}

void write_group_secrets(codec::Writer& out, const GroupSecrets& secrets) {
    out.opaque(secrets.joiner_secret);
    // The presence marker keeps "no path secret" distinct from an empty one; read_group_secrets
    // restores the same difference.
    out.optional(secrets.path_secret.has_value(),
                 [&](codec::Writer& value) { value.opaque(*secrets.path_secret); });
    out.vector([&](codec::Writer& items) {
        for (const PreSharedKeyId& psk : secrets.psks)
            write_psk_id(items, psk);
    });
}

Result<GroupSecrets> read_group_secrets(codec::Reader& in) {
    GroupSecrets secrets;
    secrets.joiner_secret = TW_TRY(in.opaque());
    if (TW_TRY(in.presence()))
        secrets.path_secret = TW_TRY(in.opaque());
    codec::Reader psks = TW_TRY(in.vector());
    while (!psks.empty())
        secrets.psks.push_back(TW_TRY(read_psk_id(psks)));
    return secrets;
}

// Both sides must hash the same encoded bytes, since open_group_secrets finds its entry by
// comparing this value.
Bytes key_package_ref(ByteView key_package) {
    return ref_hash("MLS 1.0 KeyPackage Reference", key_package);
}

Result<Welcome> seal_welcome(const GroupInfo& info, ByteView joiner_secret, ByteView welcome_secret,
                             std::span<const WelcomeRecipient> recipients) {
    Welcome welcome;
    const WelcomeKey key = TW_TRY(welcome_key(welcome_secret));
    welcome.encrypted_group_info =
        TW_TRY(crypto::aes128gcm_seal(key.key, key.nonce, {}, encode_group_info(info)));
    // Using the ciphertext as context ties each member's secrets to this group info: they do not
    // open if it is exchanged or altered.
    const LabeledEncryption sealing(kWelcomeLabel, welcome.encrypted_group_info);
    for (const WelcomeRecipient& recipient : recipients) {
        // Created anew for each recipient, so its copies of the joiner and path secrets are wiped
        // at the end of each round.
        GroupSecrets secrets;
        secrets.joiner_secret.assign(joiner_secret.begin(), joiner_secret.end());
        secrets.path_secret = recipient.path_secret;
        codec::Writer plaintext(codec::Writer::Contents::secret);
        write_group_secrets(plaintext, secrets);
        auto sealed = sealing.seal(recipient.init_key, plaintext.bytes());
        if (!sealed)
            return std::unexpected(sealed.error());
        welcome.secrets.push_back({recipient.key_package_ref, std::move(*sealed)});
    }
    return welcome;
}

Result<GroupSecrets> open_group_secrets(const Welcome& welcome, ByteView key_package_ref,
                                        ByteView init_private_key) {
    auto entry =
        std::find_if(welcome.secrets.begin(), welcome.secrets.end(), [&](const EncryptedGroupSecrets& e) {
            // The form with four iterators also compares lengths, so a reference that is only a
            // prefix of the other does not match.
            return std::equal(e.new_member.begin(), e.new_member.end(), key_package_ref.begin(),
                              key_package_ref.end());
        });
    if (entry == welcome.secrets.end())
        return fail("welcome: no group secrets for this key package");
    Bytes plaintext = TW_TRY(decrypt_with_label(init_private_key, kWelcomeLabel, welcome.encrypted_group_info,
                                                entry->encrypted_group_secrets));
    // The result is kept, not unwrapped, so that the plaintext is wiped whether or not it decodes.
    auto secrets = codec::decode_all<GroupSecrets>(plaintext, read_group_secrets);
    wipe(plaintext);
    return secrets;
}

Result<GroupInfo> open_group_info(const Welcome& welcome, ByteView welcome_secret) {
    const WelcomeKey key = TW_TRY(welcome_key(welcome_secret));
    auto plaintext = crypto::aes128gcm_open(key.key, key.nonce, {}, welcome.encrypted_group_info);
    // A wrong welcome secret and an altered ciphertext look the same here: both fail the GCM tag
    // check.
    if (!plaintext)
        return fail("welcome: group info does not decrypt");
    return codec::decode_all<GroupInfo>(*plaintext, read_group_info);
}

} // namespace tw::mls
