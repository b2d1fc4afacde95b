/*
 * Runs the epoch key schedule and the derivations around it. advance_epoch and epoch_from_joiner
 * differ only in where the joiner secret comes from; both end in derive_epoch, which extracts a
 * member secret, expands it into the epoch secret and derives one secret per label from that. The
 * init secret kept from one epoch is the input to advance_epoch for the next. Assignment, wiping,
 * writing and reading of the kept secrets all walk the list in kept_secrets, so they cover the
 * same fields in the same order.
 */
#include "mls/key_schedule.h"

#include "crypto/primitives.h"

#include <array>

namespace tw::mls {
namespace {

constexpr std::uint16_t kHashLength = crypto::kHashSize;
constexpr std::string_view kExternalInitLabel = "MLS 1.0 external init secret";

// Every kept secret, in the stored order.
template <class Secrets> auto kept_secrets(Secrets& s) {
    // This order is the storage format. All entries have the same length, so after a reorder old
    // data would still be read without an error, but into the wrong fields. A secret left out here
    // would be neither assigned, wiped nor stored.
    return std::array{&s.sender_data_secret, &s.exporter_secret,     &s.external_secret, &s.confirmation_key,
                      &s.membership_key,     &s.epoch_authenticator, &s.init_secret};
}

Result<EpochKeys> derive_epoch(Bytes joiner_secret, ByteView psk_secret, ByteView group_context) {
    EpochKeys keys;
    keys.joiner_secret = std::move(joiner_secret);
    Bytes extracted = crypto::hkdf_extract(keys.joiner_secret, psk_secret);
    // The key object serves both derivations below, after the raw bytes it was built from have
    // been wiped, so it must not depend on them. The same holds for epoch_secret.
    const crypto::HkdfKey member_secret(extracted);
    wipe(extracted);
    auto welcome = derive_secret(member_secret, "welcome");
    // The group context enters here and not in the welcome secret, which is why
    // derive_welcome_secret can do without it.
    auto epoch = expand_with_label(member_secret, "epoch", group_context, kHashLength);
    if (!welcome || !epoch)
        return fail("key schedule: derivation failed");
    keys.welcome_secret = std::move(*welcome);
    const crypto::HkdfKey epoch_secret(*epoch);
    wipe(*epoch);

    // Pairs a label with the field its secret goes to. Two targets, encryption and resumption, lie
    // in EpochKeys itself and so are not among the secrets that get stored.
    struct Target {
        std::string_view label;
        Bytes* secret;
    };
    EpochSecrets& s = keys.secrets;
    const Target targets[] = {
        {"sender data", &s.sender_data_secret},
        {"encryption", &keys.encryption_secret},
        {"exporter", &s.exporter_secret},
        {"external", &s.external_secret},
        {"confirm", &s.confirmation_key},
        {"membership", &s.membership_key},
        {"resumption", &keys.resumption_psk},
        {"authentication", &s.epoch_authenticator},
        {"init", &s.init_secret},
    };
    for (const Target& target : targets) {
        auto secret = derive_secret(epoch_secret, target.label);
        // Returning here destroys keys, and its destructors wipe whatever secrets were already
        // filled in.
        if (!secret)
            return fail("key schedule: derivation failed");
        *target.secret = std::move(*secret);
    }
    return keys;
}

} // namespace

// Since `other` is a separate object, assigning a value to itself only swaps it with its own copy.
EpochSecrets& EpochSecrets::operator=(EpochSecrets other) noexcept {
    auto mine = kept_secrets(*this);
    auto theirs = kept_secrets(other);
    for (std::size_t i = 0; i < mine.size(); ++i)
        std::swap(*mine[i], *theirs[i]);
    return *this;
}

EpochSecrets::~EpochSecrets() {
    for (Bytes* secret : kept_secrets(*this))
        wipe(*secret);
}

EpochKeys& EpochKeys::operator=(EpochKeys other) noexcept {
    std::swap(joiner_secret, other.joiner_secret);
    std::swap(welcome_secret, other.welcome_secret);
    std::swap(encryption_secret, other.encryption_secret);
    std::swap(resumption_psk, other.resumption_psk);
    std::swap(secrets, other.secrets);
    return *this;
}

// The secrets member is absent here because its own destructor wipes it.
EpochKeys::~EpochKeys() {
    wipe(joiner_secret);
    wipe(welcome_secret);
    wipe(encryption_secret);
    wipe(resumption_psk);
}

Bytes zero_secret() {
    return Bytes(kHashLength, 0);
}

Result<Bytes> derive_joiner_secret(ByteView init_secret, ByteView commit_secret, ByteView group_context) {
    Bytes extracted = crypto::hkdf_extract(init_secret, commit_secret);
    auto joiner = expand_with_label(extracted, "joiner", group_context, kHashLength);
    wipe(extracted);
    return joiner;
}

Result<EpochKeys> advance_epoch(ByteView init_secret, ByteView commit_secret, ByteView psk_secret,
                                ByteView group_context) {
    Bytes joiner = TW_TRY(derive_joiner_secret(init_secret, commit_secret, group_context));
    return derive_epoch(std::move(joiner), psk_secret, group_context);
}

Result<EpochKeys> epoch_from_joiner(ByteView joiner_secret, ByteView psk_secret, ByteView group_context) {
    // derive_epoch takes ownership of the joiner secret and returns it in the result, so the
    // caller's view is copied first.
    return derive_epoch(Bytes(joiner_secret.begin(), joiner_secret.end()), psk_secret, group_context);
}

// Repeats the opening steps of derive_epoch on their own. A joiner needs this secret to decrypt
// the GroupInfo in its Welcome, and only that GroupInfo gives it the group context the full
// schedule requires.
Result<Bytes> derive_welcome_secret(ByteView joiner_secret, ByteView psk_secret) {
    Bytes member_secret = crypto::hkdf_extract(joiner_secret, psk_secret);
    auto welcome = derive_secret(member_secret, "welcome");
    wipe(member_secret);
    return welcome;
}

Result<Bytes> export_secret(ByteView exporter_secret, std::string_view label, ByteView context,
                            std::size_t length) {
    // The length is narrowed to 16 bits below: without this check 65536 would turn into 0 and
    // 65537 into 1.
    if (length > 0xffff)
        return fail("exporter: length too large");
    Bytes derived = TW_TRY(derive_secret(exporter_secret, label));
    auto exported =
        expand_with_label(derived, "exported", crypto::sha256(context), static_cast<std::uint16_t>(length));
    wipe(derived);
    return exported;
}

Result<HpkeKeyPair> external_key_pair(ByteView external_secret) {
    return derive_key_pair(external_secret);
}

Result<ExternalInit> external_init_sender(ByteView external_public_key) {
    // Sender and receiver must use the same empty info, label and length, or they end up with
    // different init secrets.
    HpkeExport exported =
        TW_TRY(hpke_export_sender(external_public_key, {}, as_bytes(kExternalInitLabel), kHashLength));
    return ExternalInit{std::move(exported.kem_output), std::move(exported.secret)};
}

Result<Bytes> external_init_receiver(ByteView external_private_key, ByteView kem_output) {
    return hpke_export_receiver(external_private_key, kem_output, {}, as_bytes(kExternalInitLabel),
                                kHashLength);
}

Bytes confirmation_tag(ByteView confirmation_key, ByteView confirmed_transcript_hash) {
    return crypto::hmac_sha256(confirmation_key, confirmed_transcript_hash);
}

bool verify_confirmation_tag(ByteView confirmation_key, ByteView confirmed_transcript_hash, ByteView tag) {
    // The constant-time comparison keeps the timing from showing how much of a wrong tag was
    // right.
    return equal_constant_time(confirmation_tag(confirmation_key, confirmed_transcript_hash), tag);
}

void write_epoch_secrets(codec::Writer& out, const EpochSecrets& s) {
    for (const Bytes* secret : kept_secrets(s))
        out.opaque(*secret);
}

Result<EpochSecrets> read_epoch_secrets(codec::Reader& in) {
    EpochSecrets s;
    for (Bytes* secret : kept_secrets(s)) {
        *secret = TW_TRY(in.opaque());
        // The length prefix alone would admit any size, so a secret that is empty or too short is
        // stopped here before it can be used as a key.
        if (secret->size() != kHashLength)
            return fail("epoch secrets: wrong secret length");
    }
    return s;
}

} // namespace tw::mls
