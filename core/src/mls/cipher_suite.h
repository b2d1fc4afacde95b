// RFC 9420 §5.1 and RFC 9180 for MLS_128_DHKEMX25519_AES128GCM_SHA256_Ed25519: the labeled
// operations and HPKE base mode that the protocol layers build on.
#pragma once

#include "codec/tls.h"
#include "crypto/primitives.h"
#include "util/bytes.h"
#include "util/result.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tw::mls {

inline constexpr std::uint16_t kCipherSuite = 1;
inline constexpr std::uint16_t kProtocolVersion = 1; // mls10

// ExpandWithLabel(Secret, Label, Context, Length) with "MLS 1.0 " prefixed to Label.
Result<Bytes> expand_with_label(ByteView secret, std::string_view label, ByteView context,
                                std::uint16_t length);
// DeriveSecret(Secret, Label) = ExpandWithLabel(Secret, Label, "", Nh).
Result<Bytes> derive_secret(ByteView secret, std::string_view label);
// The same, for several outputs of one secret.
Result<Bytes> expand_with_label(const crypto::HkdfKey& secret, std::string_view label, ByteView context,
                                std::uint16_t length);
Result<Bytes> derive_secret(const crypto::HkdfKey& secret, std::string_view label);
// RefHash(Label, Value).
Bytes ref_hash(std::string_view label, ByteView value);

// A member's Ed25519 key pair: the seed and its own public key.
struct SignatureKey {
    ByteView seed;
    ByteView public_key;
};

Result<Bytes> sign_with_label(const SignatureKey& key, std::string_view label, ByteView content);
bool verify_with_label(ByteView signature_public_key, std::string_view label, ByteView content,
                       ByteView signature);

struct HpkeKeyPair {
    Bytes private_key;
    Bytes public_key;
};

// DeriveKeyPair of DHKEM(X25519, HKDF-SHA256).
Result<HpkeKeyPair> derive_key_pair(ByteView ikm);
HpkeKeyPair generate_key_pair();

struct HpkeCiphertext {
    Bytes kem_output;
    Bytes ciphertext;
};

void write_hpke_ciphertext(codec::Writer& out, const HpkeCiphertext& ciphertext);
Result<HpkeCiphertext> read_hpke_ciphertext(codec::Reader& in);

// RFC 9180 base mode, single shot.
Result<HpkeCiphertext> hpke_seal(ByteView recipient_public_key, ByteView info, ByteView aad,
                                 ByteView plaintext);
Result<Bytes> hpke_open(ByteView recipient_private_key, ByteView kem_output, ByteView info, ByteView aad,
                        ByteView ciphertext);

// EncryptWithLabel / DecryptWithLabel of RFC 9420 §5.1.3.
Result<HpkeCiphertext> encrypt_with_label(ByteView public_key, std::string_view label, ByteView context,
                                          ByteView plaintext);
Result<Bytes> decrypt_with_label(ByteView private_key, std::string_view label, ByteView context,
                                 const HpkeCiphertext& ciphertext);

// EncryptWithLabel to any number of recipients under one label and context, whose key schedule
// context is derived once.
class LabeledEncryption {
  public:
    LabeledEncryption(std::string_view label, ByteView context);
    Result<HpkeCiphertext> seal(ByteView public_key, ByteView plaintext) const;

  private:
    Bytes schedule_context_;
};

// HPKE base-mode export (SetupBaseS + Context.Export): returns the KEM output and the exported secret.
struct HpkeExport {
    Bytes kem_output;
    Bytes secret;
};
Result<HpkeExport> hpke_export_sender(ByteView recipient_public_key, ByteView info, ByteView exporter_context,
                                      std::size_t length);
Result<Bytes> hpke_export_receiver(ByteView recipient_private_key, ByteView kem_output, ByteView info,
                                   ByteView exporter_context, std::size_t length);

// The sender side with a given ephemeral key pair instead of a fresh one: deterministic, for the
// published HPKE test vectors.
Result<HpkeCiphertext> hpke_seal_with_ephemeral(const HpkeKeyPair& ephemeral, ByteView recipient_public_key,
                                                ByteView info, ByteView aad, ByteView plaintext);
Result<HpkeExport> hpke_export_sender_with_ephemeral(const HpkeKeyPair& ephemeral,
                                                     ByteView recipient_public_key, ByteView info,
                                                     ByteView exporter_context, std::size_t length);

} // namespace tw::mls
