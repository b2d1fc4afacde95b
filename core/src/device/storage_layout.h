// The keys and values of the storage entries (core/README.md has the full layout). A key is an
// ASCII kind name, a zero byte, then the entry's binary id; values are TLS encodings.
#pragma once

#include "util/bytes.h"
#include "util/result.h"

#include <cstdint>
#include <string_view>

namespace tw::device {

inline constexpr std::uint16_t kEd25519Scheme = 0x0807;

struct SignatureKeyPair {
    Bytes private_key; // the 32-byte Ed25519 seed
    Bytes public_key;
    std::uint16_t scheme = kEd25519Scheme;
};

// "signature_key_pair" 0x00 scheme(2) public_key
Bytes signature_key_pair_key(ByteView public_key, std::uint16_t scheme = kEd25519Scheme);
Bytes encode_signature_key_pair(const SignatureKeyPair& pair);
// Fails unless the value is well formed and its private key gives its public key.
Result<SignatureKeyPair> decode_signature_key_pair(ByteView value);

// A key package filed with its private keys until a Welcome consumes it (a last-resort package
// is kept after use). The private keys are wiped when it is destroyed.
struct StoredKeyPackage {
    StoredKeyPackage() = default;
    StoredKeyPackage(StoredKeyPackage&&) = default;
    ~StoredKeyPackage();

    Bytes key_package; // encoded KeyPackage
    Bytes init_private_key;
    Bytes encryption_private_key;
};

// "key_package" 0x00 KeyPackageRef(32)
Bytes key_package_key(ByteView key_package_ref);
Bytes encode_stored_key_package(const StoredKeyPackage& stored);
Result<StoredKeyPackage> decode_stored_key_package(ByteView value);

// The per-group entry kinds; each key is "group." kind 0x00 group_id.
enum class GroupEntry { state, config, pending_commit };
std::string_view group_entry_kind(GroupEntry entry);
Bytes group_entry_key(GroupEntry entry, ByteView group_id);

} // namespace tw::device
