// Welcome of RFC 9420 §12.4.3.1: the group secrets encrypted to each new member's init key, and the
// GroupInfo encrypted under the key and nonce drawn from the welcome secret.
#pragma once

#include "codec/tls.h"
#include "mls/cipher_suite.h"
#include "mls/group_info.h"
#include "mls/psk.h"
#include "util/bytes.h"
#include "util/result.h"

#include <optional>
#include <span>
#include <vector>

namespace tw::mls {

struct EncryptedGroupSecrets {
    Bytes new_member; // KeyPackageRef
    HpkeCiphertext encrypted_group_secrets;
};

struct Welcome {
    std::uint16_t cipher_suite = kCipherSuite;
    std::vector<EncryptedGroupSecrets> secrets;
    Bytes encrypted_group_info;
};

struct GroupSecrets {
    Bytes joiner_secret;
    std::optional<Bytes> path_secret;
    std::vector<PreSharedKeyId> psks;

    GroupSecrets() = default;
    GroupSecrets(GroupSecrets&&) = default;
    GroupSecrets& operator=(GroupSecrets other) noexcept;
    ~GroupSecrets(); // wipes the joiner and path secrets
};

void write_welcome(codec::Writer& out, const Welcome& welcome);
Result<Welcome> read_welcome(codec::Reader& in);
void write_group_secrets(codec::Writer& out, const GroupSecrets& secrets);
Result<GroupSecrets> read_group_secrets(codec::Reader& in);

// RefHash("MLS 1.0 KeyPackage Reference", KeyPackage) of an encoded key package.
Bytes key_package_ref(ByteView key_package);

struct WelcomeRecipient {
    Bytes key_package_ref;
    Bytes init_key; // HPKE public key of the key package
    std::optional<Bytes> path_secret;
};

// Encrypts the signed GroupInfo and, per recipient, GroupSecrets {joiner_secret, path_secret, no PSKs}.
Result<Welcome> seal_welcome(const GroupInfo& info, ByteView joiner_secret, ByteView welcome_secret,
                             std::span<const WelcomeRecipient> recipients);

// The group secrets addressed to `key_package_ref`, decrypted with the key package's init private key.
Result<GroupSecrets> open_group_secrets(const Welcome& welcome, ByteView key_package_ref,
                                        ByteView init_private_key);
// The GroupInfo, decrypted under welcome_secret (derive_welcome_secret of key_schedule.h). Its signature
// and confirmation tag are checked by the caller, which knows the signer's key from the tree.
Result<GroupInfo> open_group_info(const Welcome& welcome, ByteView welcome_secret);

} // namespace tw::mls
