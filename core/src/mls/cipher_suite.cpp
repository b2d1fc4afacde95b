/*
 * Provides the labeled key derivation, hashing, signing and public key encryption that MLS builds
 * on, over one fixed set of algorithms. The HPKE part runs in stages: a Diffie-Hellman result
 * becomes a shared secret, the key schedule turns that into either an AEAD key and nonce or an
 * exporter secret, and a single seal, open or export uses them. Sender and receiver must feed
 * identical labels, contexts and info into these stages, since any difference leads to different
 * keys. Intermediate secrets are mostly kept in locals so that they can be wiped before an error
 * is returned.
 */
#include "mls/cipher_suite.h"

#include "codec/tls.h"
#include "crypto/primitives.h"

#include <string>
#include <type_traits>

namespace tw::mls {
namespace {

// The trailing space belongs to the prefix: label "key" becomes "MLS 1.0 key".
constexpr std::string_view kMlsLabelPrefix = "MLS 1.0 ";

Bytes mls_label(std::string_view label) {
    Bytes full(kMlsLabelPrefix.begin(), kMlsLabelPrefix.end());
    full.insert(full.end(), label.begin(), label.end());
    return full;
}

// KDFLabel: the output length, the prefixed label and the context.
Bytes kdf_label(std::string_view label, ByteView context, std::uint16_t length) {
    codec::Writer out;
    // The output length is bound into the label, so asking for 16 bytes does not give the first 16
    // of a 32-byte output.
    out.u16(length);
    out.opaque(mls_label(label));
    out.opaque(context);
    return out.take();
}

// Two labeled byte strings, each as opaque<V>: SignContent, EncryptContext and RefHashInput.
Bytes labeled_pair(ByteView label, ByteView value) {
    codec::Writer out;
    out.opaque(label);
    out.opaque(value);
    return out.take();
}

// RFC 9180 identifiers of the suite: DHKEM(X25519, HKDF-SHA256), HKDF-SHA256, AES-128-GCM.
constexpr std::uint16_t kKemId = 0x0020;
// KDF and AEAD identifiers are numbered separately, so the equal values here do not make the two
// constants interchangeable.
constexpr std::uint16_t kKdfId = 0x0001;
constexpr std::uint16_t kAeadId = 0x0001;
constexpr std::size_t kSharedSecretSize = 32;
constexpr std::uint8_t kModeBase = 0x00;

// Used for derivations inside the KEM: "KEM" followed by 00 20. The key schedule uses the longer
// identifier below, which keeps the two groups of derivations apart.
Bytes kem_suite_id() {
    return {'K', 'E', 'M', kKemId >> 8, kKemId & 0xff};
}

// Ten bytes: "HPKE", then 00 20, 00 01 and 00 01 for the KEM, KDF and AEAD.
Bytes hpke_suite_id() {
    return {'H',           'P',         'K',           'E',          kKemId >> 8,
            kKemId & 0xff, kKdfId >> 8, kKdfId & 0xff, kAeadId >> 8, kAeadId & 0xff};
}

// The joined input holds a copy of the key material, so it is wiped once extracted. The returned
// key is secret too, and wiping it is left to the caller.
Bytes labeled_extract(ByteView suite_id, ByteView salt, std::string_view label, ByteView ikm) {
    Bytes labeled_ikm = concat({as_bytes("HPKE-v1"), suite_id, as_bytes(label), ikm});
    Bytes prk = crypto::hkdf_extract(salt, labeled_ikm);
    wipe(labeled_ikm);
    return prk;
}

// LabeledExpand of a pseudorandom key given as bytes or set up for several outputs.
template <class Prk>
Result<Bytes> labeled_expand(ByteView suite_id, const Prk& prk, std::string_view label, ByteView info,
                             std::size_t length) {
    // The length is encoded in two bytes, so 65536 would wrap to 0 there.
    if (length > 0xffff)
        return fail("HPKE output too long");
    const std::uint8_t encoded_length[2] = {static_cast<std::uint8_t>(length >> 8),
                                            static_cast<std::uint8_t>(length)};
    Bytes labeled_info = concat({encoded_length, as_bytes("HPKE-v1"), suite_id, as_bytes(label), info});
    // A prepared key expands by its own method, while plain bytes go through the general function;
    // the labeled info is the same for both.
    if constexpr (std::is_same_v<Prk, crypto::HkdfKey>)
        return prk.expand(labeled_info, length);
    else
        return crypto::hkdf_expand(prk, labeled_info, length);
}

Result<Bytes> extract_and_expand(ByteView dh, ByteView kem_context) {
    Bytes suite = kem_suite_id();
    Bytes eae_prk = labeled_extract(suite, {}, "eae_prk", dh);
    // The result is held instead of being unwrapped at once, so that eae_prk is wiped on failure
    // as well.
    auto shared_secret = labeled_expand(suite, eae_prk, "shared_secret", kem_context, kSharedSecretSize);
    wipe(eae_prk);
    return shared_secret;
}

// The shared secret stays with the sender, while enc, the ephemeral public key, goes to the
// recipient.
struct Encapsulation {
    Bytes shared_secret;
    Bytes enc;
};

Result<Encapsulation> encap(ByteView recipient_public_key, const HpkeKeyPair& ephemeral) {
    Bytes dh = TW_TRY(crypto::x25519(ephemeral.private_key, recipient_public_key));
    // The order is ephemeral key, then recipient key. decap must join them the same way or the two
    // sides get different shared secrets.
    Bytes kem_context = concat({ephemeral.public_key, recipient_public_key});
    auto shared_secret = extract_and_expand(dh, kem_context);
    // Wiped before the error check, so both ways out are covered.
    wipe(dh);
    if (!shared_secret)
        return std::unexpected(shared_secret.error());
    return Encapsulation{std::move(*shared_secret), ephemeral.public_key};
}

Result<Bytes> decap(ByteView enc, ByteView recipient_private_key) {
    Bytes dh = TW_TRY(crypto::x25519(recipient_private_key, enc));
    // The recipient's public key is part of the KEM context but is not passed in, so it is
    // computed from the private key.
    Bytes recipient_public_key = TW_TRY(crypto::x25519_public_key(recipient_private_key));
    Bytes kem_context = concat({enc, recipient_public_key});
    auto shared_secret = extract_and_expand(dh, kem_context);
    wipe(dh);
    return shared_secret;
}

// The base-mode context of one single-shot use: the key and nonce of sequence number 0 for sealing
// and opening, or the exporter secret; each use derives only what it needs.
struct HpkeContext {
    Bytes key;
    Bytes nonce;
    Bytes exporter_secret;

    ~HpkeContext() {
        wipe(key);
        wipe(exporter_secret);
    }
};

// Selects what key_schedule derives. The fields of HpkeContext that belong to the other use stay
// empty.
enum class HpkeUse { aead, exporter };

// The key schedule context, mode || psk_id_hash || info_hash: the same for every recipient of one info.
Bytes schedule_context(ByteView info) {
    // Base mode has no pre-shared key, so its id is hashed as an empty string. The result is 1 +
    // 32 + 32 = 65 bytes and holds no secret key, so it can be kept and reused across recipients.
    Bytes suite = hpke_suite_id();
    const std::uint8_t mode[1] = {kModeBase};
    return concat(
        {mode, labeled_extract(suite, {}, "psk_id_hash", {}), labeled_extract(suite, {}, "info_hash", info)});
}

// The shared secret is taken by value: callers move theirs in, and it is wiped here as soon as it
// has been extracted.
Result<HpkeContext> key_schedule(Bytes shared_secret, ByteView schedule_context, HpkeUse use) {
    Bytes suite = hpke_suite_id();
    // The shared secret serves as the salt, and the input key material is empty because base mode
    // has no pre-shared key.
    Bytes extracted = labeled_extract(suite, shared_secret, "secret", {});
    wipe(shared_secret);
    // Set up once, then used for both the key and the nonce.
    const crypto::HkdfKey secret(extracted);
    wipe(extracted);
    HpkeContext result;
    // Stores the output only on success and reports the outcome, so a failed key derivation skips
    // the nonce.
    auto derive = [&](Bytes& out, std::string_view label, std::size_t length) {
        auto made = labeled_expand(suite, secret, label, schedule_context, length);
        if (made)
            out = std::move(*made);
        return made.has_value();
    };
    const bool derived = use == HpkeUse::aead ? derive(result.key, "key", crypto::kAeadKeySize) &&
                                                    derive(result.nonce, "base_nonce", crypto::kAeadNonceSize)
                                              : derive(result.exporter_secret, "exp", crypto::kHashSize);
    if (!derived)
        return fail("HPKE key schedule failed");
    return result;
}

// The nonce is the base nonce unchanged, as for sequence number 0. An ephemeral pair must
// therefore seal just one message: using it again with the same recipient and schedule context
// would repeat both key and nonce, which AES-GCM does not tolerate.
Result<HpkeCiphertext> seal_with_context(const HpkeKeyPair& ephemeral, ByteView recipient_public_key,
                                         ByteView schedule_context, ByteView aad, ByteView plaintext) {
    Encapsulation encapsulation = TW_TRY(encap(recipient_public_key, ephemeral));
    HpkeContext context =
        TW_TRY(key_schedule(std::move(encapsulation.shared_secret), schedule_context, HpkeUse::aead));
    Bytes ciphertext = TW_TRY(crypto::aes128gcm_seal(context.key, context.nonce, aad, plaintext));
    return HpkeCiphertext{std::move(encapsulation.enc), std::move(ciphertext)};
}

// Needs a context made with HpkeUse::exporter, since the exporter secret is empty otherwise.
Result<Bytes> context_export(const HpkeContext& context, ByteView exporter_context, std::size_t length) {
    return labeled_expand(hpke_suite_id(), context.exporter_secret, "sec", exporter_context, length);
}

Bytes encrypt_context(std::string_view label, ByteView context) {
    return labeled_pair(mls_label(label), context);
}

} // namespace

// The same length goes into the label and to the expansion, and the two must agree for other MLS
// implementations to get the same bytes.
Result<Bytes> expand_with_label(ByteView secret, std::string_view label, ByteView context,
                                std::uint16_t length) {
    return crypto::hkdf_expand(secret, kdf_label(label, context, length), length);
}

// The context is empty and the output is one hash long.
Result<Bytes> derive_secret(ByteView secret, std::string_view label) {
    return expand_with_label(secret, label, {}, crypto::kHashSize);
}

// Serves a secret that is expanded under several labels, so that the key is set up once and not
// for each output.
Result<Bytes> expand_with_label(const crypto::HkdfKey& secret, std::string_view label, ByteView context,
                                std::uint16_t length) {
    return secret.expand(kdf_label(label, context, length), length);
}

Result<Bytes> derive_secret(const crypto::HkdfKey& secret, std::string_view label) {
    return expand_with_label(secret, label, {}, crypto::kHashSize);
}

// The label is hashed as given, without the "MLS 1.0 " prefix that signing and encryption add, so
// callers pass the full text.
Bytes ref_hash(std::string_view label, ByteView value) {
    return crypto::sha256(labeled_pair(as_bytes(label), value));
}

// The signature covers the prefixed label together with the content, so one made under one label
// does not verify under another.
Result<Bytes> sign_with_label(const SignatureKey& key, std::string_view label, ByteView content) {
    return crypto::ed25519_sign(key.seed, key.public_key, labeled_pair(mls_label(label), content));
}

bool verify_with_label(ByteView signature_public_key, std::string_view label, ByteView content,
                       ByteView signature) {
    return crypto::ed25519_verify(signature_public_key, labeled_pair(mls_label(label), content), signature);
}

// Deterministic: the same input key material gives the same pair, unlike generate_key_pair.
Result<HpkeKeyPair> derive_key_pair(ByteView ikm) {
    Bytes suite = kem_suite_id();
    Bytes dkp_prk = labeled_extract(suite, {}, "dkp_prk", ikm);
    auto private_key = labeled_expand(suite, dkp_prk, "sk", {}, crypto::kX25519Size);
    // Wiped before the result is examined, so a failed expansion does not leave it behind.
    wipe(dkp_prk);
    if (!private_key)
        return std::unexpected(private_key.error());
    Bytes public_key = TW_TRY(crypto::x25519_public_key(*private_key));
    return HpkeKeyPair{std::move(*private_key), std::move(public_key)};
}

void write_hpke_ciphertext(codec::Writer& out, const HpkeCiphertext& ciphertext) {
    out.opaque(ciphertext.kem_output);
    out.opaque(ciphertext.ciphertext);
}

Result<HpkeCiphertext> read_hpke_ciphertext(codec::Reader& in) {
    HpkeCiphertext ciphertext;
    ciphertext.kem_output = TW_TRY(in.opaque());
    ciphertext.ciphertext = TW_TRY(in.opaque());
    return ciphertext;
}

HpkeKeyPair generate_key_pair() {
    // An X25519 private key is any 32 random bytes (RFC 9180 §7.1.3): nothing to derive. Its public
    // key cannot fail: X25519 of a clamped scalar with the base point is never zero.
    Bytes private_key = crypto::random_bytes(crypto::kX25519Size);
    Bytes public_key = *crypto::x25519_public_key(private_key);
    return HpkeKeyPair{std::move(private_key), std::move(public_key)};
}

Result<HpkeCiphertext> hpke_seal_with_ephemeral(const HpkeKeyPair& ephemeral, ByteView recipient_public_key,
                                                ByteView info, ByteView aad, ByteView plaintext) {
    return seal_with_context(ephemeral, recipient_public_key, schedule_context(info), aad, plaintext);
}

Result<HpkeCiphertext> hpke_seal(ByteView recipient_public_key, ByteView info, ByteView aad,
                                 ByteView plaintext) {
    // A fresh ephemeral pair for each call keeps the key and nonce from repeating. The result is
    // held in a local so that the private key is wiped whether or not sealing succeeds.
    HpkeKeyPair ephemeral = generate_key_pair();
    Result<HpkeCiphertext> sealed =
        hpke_seal_with_ephemeral(ephemeral, recipient_public_key, info, aad, plaintext);
    wipe(ephemeral.private_key);
    return sealed;
}

// Info and aad must equal those used for sealing: another info leads to another key, and another
// aad fails the tag check.
Result<Bytes> hpke_open(ByteView recipient_private_key, ByteView kem_output, ByteView info, ByteView aad,
                        ByteView ciphertext) {
    Bytes shared_secret = TW_TRY(decap(kem_output, recipient_private_key));
    HpkeContext context =
        TW_TRY(key_schedule(std::move(shared_secret), schedule_context(info), HpkeUse::aead));
    return crypto::aes128gcm_open(context.key, context.nonce, aad, ciphertext);
}

// Label and context are hashed once here, so sealing to many recipients repeats only the work that
// depends on each recipient.
LabeledEncryption::LabeledEncryption(std::string_view label, ByteView context)
    : schedule_context_(schedule_context(encrypt_context(label, context))) {}

Result<HpkeCiphertext> LabeledEncryption::seal(ByteView public_key, ByteView plaintext) const {
    // The schedule context is shared between calls, but the ephemeral pair must not be, so each
    // call makes its own.
    HpkeKeyPair ephemeral = generate_key_pair();
    Result<HpkeCiphertext> sealed =
        seal_with_context(ephemeral, public_key, schedule_context_, {}, plaintext);
    wipe(ephemeral.private_key);
    return sealed;
}

// Meant for a single recipient: it hashes the context anew on each call, which one
// LabeledEncryption kept for several recipients avoids.
Result<HpkeCiphertext> encrypt_with_label(ByteView public_key, std::string_view label, ByteView context,
                                          ByteView plaintext) {
    return LabeledEncryption(label, context).seal(public_key, plaintext);
}

Result<Bytes> decrypt_with_label(ByteView private_key, std::string_view label, ByteView context,
                                 const HpkeCiphertext& ciphertext) {
    // The label and context travel as HPKE info, and the aad is empty, matching what
    // LabeledEncryption::seal does.
    return hpke_open(private_key, ciphertext.kem_output, encrypt_context(label, context), {},
                     ciphertext.ciphertext);
}

// Encrypts nothing: the sender gets a secret of the requested length and the KEM output from which
// the receiver can derive the same secret.
Result<HpkeExport> hpke_export_sender_with_ephemeral(const HpkeKeyPair& ephemeral,
                                                     ByteView recipient_public_key, ByteView info,
                                                     ByteView exporter_context, std::size_t length) {
    Encapsulation encapsulation = TW_TRY(encap(recipient_public_key, ephemeral));
    HpkeContext context = TW_TRY(
        key_schedule(std::move(encapsulation.shared_secret), schedule_context(info), HpkeUse::exporter));
    Bytes secret = TW_TRY(context_export(context, exporter_context, length));
    return HpkeExport{std::move(encapsulation.enc), std::move(secret)};
}

Result<HpkeExport> hpke_export_sender(ByteView recipient_public_key, ByteView info, ByteView exporter_context,
                                      std::size_t length) {
    return hpke_export_sender_with_ephemeral(generate_key_pair(), recipient_public_key, info,
                                             exporter_context, length);
}

// Info, exporter context and length must all match the sender's. The length enters the derivation,
// so a shorter request gives different bytes, not a prefix.
Result<Bytes> hpke_export_receiver(ByteView recipient_private_key, ByteView kem_output, ByteView info,
                                   ByteView exporter_context, std::size_t length) {
    Bytes shared_secret = TW_TRY(decap(kem_output, recipient_private_key));
    HpkeContext context =
        TW_TRY(key_schedule(std::move(shared_secret), schedule_context(info), HpkeUse::exporter));
    return context_export(context, exporter_context, length);
}

} // namespace tw::mls
