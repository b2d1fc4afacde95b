// KeyPackage (RFC 9420 §10): codec, creation and validation.
#pragma once

#include "codec/tls.h"
#include "mls/cipher_suite.h"
#include "mls/extensions.h"
#include "mls/leaf_node.h"
#include "util/bytes.h"
#include "util/result.h"

#include <cstdint>
#include <vector>

namespace tw::mls {

// Validity of a new key package: from an hour before its creation until 84 days after.
inline constexpr std::uint64_t kKeyPackageBackdate = 3600;
inline constexpr std::uint64_t kKeyPackageLifetime = 7'257'600;

// The lifetime of a leaf made at `now` (seconds since the epoch) with that validity.
Lifetime key_package_lifetime(std::uint64_t now);

struct KeyPackage {
    std::uint16_t version = kProtocolVersion;
    std::uint16_t cipher_suite = kCipherSuite;
    Bytes init_key;
    LeafNode leaf_node;
    std::vector<Extension> extensions;
    Bytes signature;
    bool operator==(const KeyPackage&) const = default;
};

void write_key_package(codec::Writer& out, const KeyPackage& package);
Result<KeyPackage> read_key_package(codec::Reader& in);
Bytes encode_key_package(const KeyPackage& package);
Result<KeyPackage> decode_key_package(ByteView encoded);

Bytes key_package_tbs(const KeyPackage& package);

// A new key package with its private keys.
struct KeyPackageWithKeys {
    KeyPackage package;
    Bytes init_private_key;
    Bytes encryption_private_key;
};

struct KeyPackageRequest {
    SignatureKey signature_key;
    const Credential* credential = nullptr;
    std::uint64_t now = 0; // seconds since the epoch
    bool last_resort = false;
};

Result<KeyPackageWithKeys> make_key_package(const KeyPackageRequest& request);

bool is_last_resort(const KeyPackage& package);

// The checks of RFC 9420 §10.1 a receiver makes: version and cipher suite, the leaf node's source,
// signature, capabilities and lifetime, the package signature, and distinct init and encryption keys.
Result<void> validate_key_package(const KeyPackage& package, std::uint64_t now);

} // namespace tw::mls
