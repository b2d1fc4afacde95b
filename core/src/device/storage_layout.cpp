/*
 * Builds the keys under which entries are filed and encodes the values for signature key pairs and
 * key packages. Each key joins a kind name, a zero byte and a binary id, and each decoder reads
 * its fields in the order its encoder wrote them. A signature key pair is also checked for
 * consistency after it has been parsed.
 */
#include "device/storage_layout.h"

#include "codec/tls.h"
#include "crypto/primitives.h"

namespace tw::device {
namespace {

// The zero byte ends the kind name, which must contain none itself, so no kind can run into the
// id. Kind "group.state" with id 01 02 gives the name followed by 00 01 02.
Bytes entry_key(std::string_view kind, ByteView id) {
    Bytes key(kind.begin(), kind.end());
    key.push_back(0x00);
    key.insert(key.end(), id.begin(), id.end());
    return key;
}

} // namespace

Bytes signature_key_pair_key(ByteView public_key, std::uint16_t scheme) {
    // The scheme goes in big-endian, ahead of the public key: 0x0807 becomes 08 07.
    const std::uint8_t scheme_bytes[2] = {static_cast<std::uint8_t>(scheme >> 8),
                                          static_cast<std::uint8_t>(scheme)};
    return entry_key("signature_key_pair", concat({scheme_bytes, public_key}));
}

Bytes encode_signature_key_pair(const SignatureKeyPair& pair) {
    codec::Writer out(codec::Writer::Contents::secret);
    out.u16(pair.scheme);
    out.opaque(pair.private_key);
    out.opaque(pair.public_key);
    return out.take();
}

Result<SignatureKeyPair> decode_signature_key_pair(ByteView value) {
    auto pair = codec::decode_all<SignatureKeyPair>(value, [](codec::Reader& in) -> Result<SignatureKeyPair> {
        SignatureKeyPair pair;
        pair.scheme = TW_TRY(in.u16());
        pair.private_key = TW_TRY(in.opaque());
        pair.public_key = TW_TRY(in.opaque());
        return pair;
    });
    if (!pair)
        return pair;
    // The scheme is checked first because the derivation below applies to Ed25519 alone.
    if (pair->scheme != kEd25519Scheme)
        return fail("signature key pair has an unknown scheme");
    // Deriving the public key again catches a pair whose halves are well formed but do not belong
    // together.
    auto derived = crypto::ed25519_public_key(pair->private_key);
    if (!derived || *derived != pair->public_key)
        return fail("signature key pair does not match its public key");
    return pair;
}

StoredKeyPackage::~StoredKeyPackage() {
    wipe(init_private_key);
    wipe(encryption_private_key);
}

Bytes key_package_key(ByteView key_package_ref) {
    return entry_key("key_package", key_package_ref);
}

Bytes encode_stored_key_package(const StoredKeyPackage& stored) {
    codec::Writer out(codec::Writer::Contents::secret);
    out.opaque(stored.key_package);
    out.opaque(stored.init_private_key);
    out.opaque(stored.encryption_private_key);
    return out.take();
}

Result<StoredKeyPackage> decode_stored_key_package(ByteView value) {
    return codec::decode_all<StoredKeyPackage>(value, [](codec::Reader& in) -> Result<StoredKeyPackage> {
        // If a later field fails to read, the destructor of this object wipes the private keys
        // already taken in.
        StoredKeyPackage stored;
        stored.key_package = TW_TRY(in.opaque());
        stored.init_private_key = TW_TRY(in.opaque());
        stored.encryption_private_key = TW_TRY(in.opaque());
        return stored;
    });
}

// These names are part of the stored keys: changing one would leave existing entries out of reach.
std::string_view group_entry_kind(GroupEntry entry) {
    switch (entry) {
    case GroupEntry::state:
        return "group.state";
    case GroupEntry::config:
        return "group.config";
    case GroupEntry::pending_commit:
        return "group.pending_commit";
    }
    // Reached only by a value outside the enumeration. With no default case, compilers can warn
    // when a new enumerator is not handled.
    return {};
}

Bytes group_entry_key(GroupEntry entry, ByteView group_id) {
    return entry_key(group_entry_kind(entry), group_id);
}

} // namespace tw::device
