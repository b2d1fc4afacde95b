// The key schedule of RFC 9420 §8: from the previous init secret, the commit secret and the PSK secret to
// the secrets of a new epoch, with the exporter (§8.5), external init (§8.3) and the epoch authenticator.
#pragma once

#include "codec/tls.h"
#include "mls/cipher_suite.h"
#include "util/bytes.h"
#include "util/result.h"

#include <string_view>

namespace tw::mls {

// The secrets a member keeps for one epoch. The encryption secret seeds the secret tree and is not kept;
// nor is the resumption PSK, as no group keeps resumption PSKs.
struct EpochSecrets {
    Bytes sender_data_secret;
    Bytes exporter_secret;
    Bytes external_secret;
    Bytes confirmation_key;
    Bytes membership_key;
    Bytes epoch_authenticator;
    Bytes init_secret; // the init secret of the next epoch

    EpochSecrets() = default;
    EpochSecrets(const EpochSecrets&) = default;
    EpochSecrets(EpochSecrets&&) = default;
    // Copy-and-swap: the secrets replaced are wiped as `other` goes.
    EpochSecrets& operator=(EpochSecrets other) noexcept;
    ~EpochSecrets(); // a past epoch's secrets do not outlive it
};

// What one run of the key schedule yields: the kept secrets plus those used once by the caller.
struct EpochKeys {
    Bytes joiner_secret;
    Bytes welcome_secret;
    Bytes encryption_secret;
    Bytes resumption_psk;
    EpochSecrets secrets;

    EpochKeys() = default;
    EpochKeys(EpochKeys&&) = default;
    EpochKeys& operator=(EpochKeys other) noexcept;
    ~EpochKeys(); // wipes the one-use secrets
};

// A zero vector of the hash length: the commit secret without a path and the PSK secret without PSKs.
Bytes zero_secret();

// joiner_secret = ExpandWithLabel(Extract(init_secret, commit_secret), "joiner", GroupContext, Nh).
Result<Bytes> derive_joiner_secret(ByteView init_secret, ByteView commit_secret, ByteView group_context);

// Runs the schedule of a member that knows the previous init secret.
Result<EpochKeys> advance_epoch(ByteView init_secret, ByteView commit_secret, ByteView psk_secret,
                                ByteView group_context);
// Runs the schedule from a joiner secret (a new member, from its Welcome).
Result<EpochKeys> epoch_from_joiner(ByteView joiner_secret, ByteView psk_secret, ByteView group_context);

// welcome_secret = DeriveSecret(Extract(joiner_secret, psk_secret), "welcome").
Result<Bytes> derive_welcome_secret(ByteView joiner_secret, ByteView psk_secret);

// MLS-Exporter(label, context, length).
Result<Bytes> export_secret(ByteView exporter_secret, std::string_view label, ByteView context,
                            std::size_t length);

// The external key pair of an epoch: DeriveKeyPair(external_secret).
Result<HpkeKeyPair> external_key_pair(ByteView external_secret);

// External init: the joiner exports an init secret to the group's external public key; members recover it
// from the kem output of the ExternalInit proposal.
struct ExternalInit {
    Bytes kem_output;
    Bytes init_secret;
};
Result<ExternalInit> external_init_sender(ByteView external_public_key);
Result<Bytes> external_init_receiver(ByteView external_private_key, ByteView kem_output);

// confirmation_tag = MAC(confirmation_key, confirmed_transcript_hash).
Bytes confirmation_tag(ByteView confirmation_key, ByteView confirmed_transcript_hash);
bool verify_confirmation_tag(ByteView confirmation_key, ByteView confirmed_transcript_hash, ByteView tag);

void write_epoch_secrets(codec::Writer& out, const EpochSecrets& secrets);
Result<EpochSecrets> read_epoch_secrets(codec::Reader& in);

} // namespace tw::mls
