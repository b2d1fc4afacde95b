// The vetted primitives of cipher suite 1: SHA-256, HMAC, HKDF and AES-128-GCM from BearSSL,
// X25519 and Ed25519 from libsodium. Thin wrappers only; no primitive is implemented here.
#pragma once

#include "util/bytes.h"
#include "util/result.h"

#include <cstddef>
#include <memory>
#include <span>

namespace tw::crypto {

inline constexpr std::size_t kHashSize = 32;
inline constexpr std::size_t kAeadKeySize = 16;
inline constexpr std::size_t kAeadNonceSize = 12;
inline constexpr std::size_t kAeadTagSize = 16;
inline constexpr std::size_t kX25519Size = 32;
inline constexpr std::size_t kEd25519PublicSize = 32;
inline constexpr std::size_t kEd25519SeedSize = 32;
inline constexpr std::size_t kEd25519SignatureSize = 64;

Bytes sha256(ByteView data);
Bytes hmac_sha256(ByteView key, ByteView data);

Bytes hkdf_extract(ByteView salt, ByteView ikm);
// Fails when length exceeds 255 * kHashSize.
Result<Bytes> hkdf_expand(ByteView prk, ByteView info, std::size_t length);

// A pseudorandom key set up for several expansions: HMAC's key schedule runs once, not once per
// output. Its state is as secret as the key and is wiped when it goes.
class HkdfKey {
  public:
    explicit HkdfKey(ByteView prk);
    HkdfKey(const HkdfKey&) = delete;
    HkdfKey& operator=(const HkdfKey&) = delete;
    ~HkdfKey();

    // Fails when length exceeds 255 * kHashSize.
    Result<Bytes> expand(ByteView info, std::size_t length) const;

  private:
    struct State;
    std::unique_ptr<State> state_;
};

// Returns ciphertext || tag.
Result<Bytes> aes128gcm_seal(ByteView key, ByteView nonce, ByteView aad, ByteView plaintext);
// Takes ciphertext || tag; fails when the tag does not verify.
Result<Bytes> aes128gcm_open(ByteView key, ByteView nonce, ByteView aad, ByteView sealed);

// Scalar multiplication; fails on a wrong size or an all-zero shared secret.
Result<Bytes> x25519(ByteView private_key, ByteView public_key);
Result<Bytes> x25519_public_key(ByteView private_key);

// Ed25519 with the 32-byte seed as the private key.
Result<Bytes> ed25519_public_key(ByteView seed);
// `public_key` must be the seed's own, as checked when the pair was made or read: signing with
// another one gives away the private key. It is taken as it is, not derived again.
Result<Bytes> ed25519_sign(ByteView seed, ByteView public_key, ByteView message);
bool ed25519_verify(ByteView public_key, ByteView message, ByteView signature);

// The OS random source natively; the page's random import in the WebAssembly build.
void random_bytes(std::span<std::uint8_t> out);
Bytes random_bytes(std::size_t length);

} // namespace tw::crypto
