/*
 * Turns byte views into fresh Bytes results through BearSSL contexts and libsodium calls. Both
 * libraries take raw pointers, so where an exact input size matters it is checked first, and a
 * mismatch comes back as a failed Result, or as false from ed25519_verify. hkdf_expand and HkdfKey
 * share expand_from, which needs only a finished HMAC key schedule; sealing and opening share
 * start_gcm, which leaves the context ready for message data.
 */
#include "crypto/primitives.h"

#include <algorithm>
#include <array>
#include <bearssl.h>
#include <sodium/crypto_scalarmult_curve25519.h>
#include <sodium/crypto_sign_ed25519.h>

namespace tw::crypto {

Bytes sha256(ByteView data) {
    br_sha256_context context;
    br_sha256_init(&context);
    br_sha256_update(&context, data.data(), data.size());
    Bytes digest(kHashSize);
    br_sha256_out(&context, digest.data());
    return digest;
}

Bytes hmac_sha256(ByteView key, ByteView data) {
    br_hmac_key_context key_context;
    br_hmac_key_init(&key_context, &br_sha256_vtable, key.data(), key.size());
    br_hmac_context context;
    br_hmac_init(&context, &key_context, 0);
    br_hmac_update(&context, data.data(), data.size());
    Bytes mac(kHashSize);
    br_hmac_out(&context, mac.data());
    return mac;
}

Bytes hkdf_extract(ByteView salt, ByteView ikm) {
    br_hkdf_context context;
    br_hkdf_init(&context, &br_sha256_vtable, salt.data(), salt.size());
    br_hkdf_inject(&context, ikm.data(), ikm.size());
    // The pseudorandom key is the extract step's HMAC output, before br_hkdf_flip turns it into a key.
    Bytes prk(kHashSize);
    br_hmac_out(&context.u.hmac_ctx, prk.data());
    return prk;
}

namespace {

// Meant for flat C structs such as BearSSL's contexts: the object is treated as raw bytes, so
// memory it merely points to would not be reached.
void wipe_object(auto& object) {
    wipe(std::span(reinterpret_cast<std::uint8_t*>(&object), sizeof object));
}

// HKDF-Expand once the pseudorandom key's HMAC key schedule has run: the context is set up as
// br_hkdf_flip leaves it.
Result<Bytes> expand_from(const br_hmac_key_context& key, ByteView info, std::size_t length) {
    // HKDF numbers its blocks with a single byte, so the limit is 255 blocks of 32 bytes: 8160
    // passes and 8161 fails. br_hkdf_produce itself would just stop short there.
    if (length > 255 * kHashSize)
        return fail("HKDF output too long");
    br_hkdf_context context;
    context.u.prk_ctx = key;
    context.dig_len = kHashSize;
    // A ptr equal to dig_len marks the block buffer as used up, so the first read computes block 1
    // instead of handing out uninitialised bytes. A length of 42 takes 32 bytes from block 1 and
    // 10 from block 2.
    context.ptr = kHashSize;
    context.chunk_num = 0;
    Bytes okm(length);
    br_hkdf_produce(&context, info.data(), info.size(), okm.data(), okm.size());
    wipe_object(context);
    return okm;
}

} // namespace

Result<Bytes> hkdf_expand(ByteView prk, ByteView info, std::size_t length) {
    br_hmac_key_context key;
    br_hmac_key_init(&key, &br_sha256_vtable, prk.data(), prk.size());
    // Held in a variable so that the key schedule is wiped after a failed expansion too.
    auto okm = expand_from(key, info, length);
    wipe_object(key);
    return okm;
}

struct HkdfKey::State {
    br_hmac_key_context key;
};

HkdfKey::HkdfKey(ByteView prk) : state_(std::make_unique<State>()) {
    br_hmac_key_init(&state_->key, &br_sha256_vtable, prk.data(), prk.size());
}

// Defined here because State is incomplete in the header. The class can be neither copied nor
// moved, so state_ is never null, and the wipe runs before the unique_ptr frees the memory.
HkdfKey::~HkdfKey() {
    wipe_object(state_->key);
}

Result<Bytes> HkdfKey::expand(ByteView info, std::size_t length) const {
    return expand_from(state_->key, info, length);
}

namespace {

Result<void> start_gcm(br_aes_ct64_ctr_keys& keys, br_gcm_context& gcm, ByteView key, ByteView nonce,
                       ByteView aad) {
    if (key.size() != kAeadKeySize)
        return fail("AES-128-GCM key must be 16 bytes");
    if (nonce.size() != kAeadNonceSize)
        return fail("AES-128-GCM nonce must be 12 bytes");
    br_aes_ct64_ctr_init(&keys, key.data(), key.size());
    // gcm keeps a pointer to keys.vtable, so the caller owns both objects and keys must live as
    // long as gcm. The order below is fixed: nonce, then all additional data, then the flip that
    // ends it and starts the message.
    br_gcm_init(&gcm, &keys.vtable, br_ghash_ctmul64);
    br_gcm_reset(&gcm, nonce.data(), nonce.size());
    br_gcm_aad_inject(&gcm, aad.data(), aad.size());
    br_gcm_flip(&gcm);
    return {};
}

} // namespace

Result<Bytes> aes128gcm_seal(ByteView key, ByteView nonce, ByteView aad, ByteView plaintext) {
    br_aes_ct64_ctr_keys keys;
    br_gcm_context gcm;
    TW_CHECK(start_gcm(keys, gcm, key, nonce, aad));
    Bytes sealed(plaintext.begin(), plaintext.end());
    br_gcm_run(&gcm, 1, sealed.data(), sealed.size());
    // Grown only after the run, so that the room for the tag is not encrypted as data: 5 bytes of
    // plaintext become 5 + 16 = 21.
    sealed.resize(plaintext.size() + kAeadTagSize);
    br_gcm_get_tag(&gcm, sealed.data() + plaintext.size());
    return sealed;
}

Result<Bytes> aes128gcm_open(ByteView key, ByteView nonce, ByteView aad, ByteView sealed) {
    if (sealed.size() < kAeadTagSize)
        return fail("ciphertext shorter than its tag");
    br_aes_ct64_ctr_keys keys;
    br_gcm_context gcm;
    TW_CHECK(start_gcm(keys, gcm, key, nonce, aad));
    // Cannot underflow after the size check: 21 sealed bytes give 5, and exactly 16 give an empty
    // plaintext.
    std::size_t length = sealed.size() - kAeadTagSize;
    Bytes plaintext(sealed.begin(), sealed.begin() + static_cast<std::ptrdiff_t>(length));
    br_gcm_run(&gcm, 0, plaintext.data(), plaintext.size());
    if (!br_gcm_check_tag(&gcm, sealed.data() + length)) {
        // Decryption runs in place before the tag can be compared, so the buffer now holds
        // unauthenticated data that must not reach the caller.
        wipe(plaintext);
        return fail("AEAD authentication failed");
    }
    return plaintext;
}

Result<Bytes> x25519(ByteView private_key, ByteView public_key) {
    if (private_key.size() != kX25519Size || public_key.size() != kX25519Size)
        return fail("X25519 keys must be 32 bytes");
    Bytes shared(kX25519Size);
    // libsodium refuses a small-order point and an all-zero result, in time independent of the scalar.
    if (crypto_scalarmult_curve25519(shared.data(), private_key.data(), public_key.data()) != 0) {
        wipe(shared);
        return fail("X25519 produced the all-zero shared secret");
    }
    return shared;
}

// The fixed-base multiply: a constant-time table walk, several times faster than the ladder.
Result<Bytes> x25519_public_key(ByteView private_key) {
    if (private_key.size() != kX25519Size)
        return fail("X25519 private key must be 32 bytes");
    Bytes public_key(kX25519Size);
    if (crypto_scalarmult_curve25519_base(public_key.data(), private_key.data()) != 0)
        return fail("X25519 failed");
    return public_key;
}

Result<Bytes> ed25519_public_key(ByteView seed) {
    if (seed.size() != kEd25519SeedSize)
        return fail("Ed25519 private key must be 32 bytes");
    std::array<std::uint8_t, crypto_sign_ed25519_SECRETKEYBYTES> secret_key;
    Bytes public_key(kEd25519PublicSize);
    crypto_sign_ed25519_seed_keypair(public_key.data(), secret_key.data(), seed.data());
    wipe(secret_key);
    return public_key;
}

// libsodium's 64-byte secret key is the seed followed by the public key.
Result<Bytes> ed25519_sign(ByteView seed, ByteView public_key, ByteView message) {
    if (seed.size() != kEd25519SeedSize)
        return fail("Ed25519 private key must be 32 bytes");
    if (public_key.size() != kEd25519PublicSize)
        return fail("Ed25519 public key must be 32 bytes");
    std::array<std::uint8_t, crypto_sign_ed25519_SECRETKEYBYTES> secret_key;
    std::copy(seed.begin(), seed.end(), secret_key.begin());
    std::copy(public_key.begin(), public_key.end(), secret_key.begin() + kEd25519SeedSize);
    Bytes signature(kEd25519SignatureSize);
    crypto_sign_ed25519_detached(signature.data(), nullptr, message.data(), message.size(),
                                 secret_key.data());
    wipe(secret_key);
    return signature;
}

bool ed25519_verify(ByteView public_key, ByteView message, ByteView signature) {
    // libsodium reads exactly 32 and 64 bytes through its pointers, so other sizes stop here. The
    // caller sees the same false as for a bad signature.
    if (public_key.size() != kEd25519PublicSize || signature.size() != kEd25519SignatureSize)
        return false;
    return crypto_sign_ed25519_verify_detached(signature.data(), message.data(), message.size(),
                                               public_key.data()) == 0;
}

Bytes random_bytes(std::size_t length) {
    Bytes out(length);
    random_bytes(out);
    return out;
}

} // namespace tw::crypto
