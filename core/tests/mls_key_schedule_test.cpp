// Key schedule, exporter, external init and epoch authenticator (key-schedule.json).
#include "mls/group_context.h"
#include "mls/key_schedule.h"
#include "mls_vector_support.h"

#include <gtest/gtest.h>

namespace tw::mls {
namespace {

using test::hex_field;

// Runs the key schedule against key-schedule.json and then checks its separate pieces: external
// init, the confirmation tag, the exporter and the storage of the epoch secrets. The vector test
// is a chain, in which the init secret derived in one epoch feeds advance_epoch in the next, so an
// early error spreads to the epochs after it. The other tests use fixed filler bytes as secrets,
// since they compare results with each other and not with published values.
TEST(KeySchedule, MatchesVectorsEpochByEpoch) {
    const auto vectors = test::load_vectors("key-schedule.json");
    ASSERT_FALSE(vectors.empty());
    for (const auto& group : vectors) {
        Bytes init_secret = hex_field(group, "initial_init_secret");
        std::uint64_t epoch = 0;
        for (const auto& v : group.at("epochs")) {
            SCOPED_TRACE("epoch " + std::to_string(epoch));
            GroupContext context;
            context.group_id = hex_field(group, "group_id");
            // The epoch number is not read from the vectors but counted from zero, one step for
            // each entry of the list.
            context.epoch = epoch;
            context.tree_hash = hex_field(v, "tree_hash");
            context.confirmed_transcript_hash = hex_field(v, "confirmed_transcript_hash");
            const Bytes encoded = encode_group_context(context);
            // Checked before use because these bytes go into the derivation: a wrong encoding
            // would otherwise show up only as a row of wrong secrets.
            EXPECT_EQ(encoded, hex_field(v, "group_context"));

            auto keys = advance_epoch(init_secret, hex_field(v, "commit_secret"), hex_field(v, "psk_secret"),
                                      encoded);
            ASSERT_TRUE(keys);
            EXPECT_EQ(keys->joiner_secret, hex_field(v, "joiner_secret"));
            EXPECT_EQ(keys->welcome_secret, hex_field(v, "welcome_secret"));
            EXPECT_EQ(keys->encryption_secret, hex_field(v, "encryption_secret"));
            EXPECT_EQ(keys->resumption_psk, hex_field(v, "resumption_psk"));
            const EpochSecrets& s = keys->secrets;
            EXPECT_EQ(s.init_secret, hex_field(v, "init_secret"));
            EXPECT_EQ(s.sender_data_secret, hex_field(v, "sender_data_secret"));
            EXPECT_EQ(s.exporter_secret, hex_field(v, "exporter_secret"));
            EXPECT_EQ(s.epoch_authenticator, hex_field(v, "epoch_authenticator"));
            EXPECT_EQ(s.external_secret, hex_field(v, "external_secret"));
            EXPECT_EQ(s.confirmation_key, hex_field(v, "confirmation_key"));
            EXPECT_EQ(s.membership_key, hex_field(v, "membership_key"));

            auto external = external_key_pair(s.external_secret);
            ASSERT_TRUE(external);
            // Only the public half can be compared here; the private half is put to use in the
            // external init test.
            EXPECT_EQ(external->public_key, hex_field(v, "external_pub"));

            const auto& exporter = v.at("exporter");
            auto exported =
                export_secret(s.exporter_secret, exporter.at("label").get<std::string>(),
                              hex_field(exporter, "context"), exporter.at("length").get<std::size_t>());
            ASSERT_TRUE(exported);
            EXPECT_EQ(*exported, hex_field(exporter, "secret"));

            // A joiner reaches the same epoch from the joiner secret alone.
            auto joined = epoch_from_joiner(keys->joiner_secret, hex_field(v, "psk_secret"), encoded);
            // A member added by Welcome has neither the init secret nor the commit secret, so
            // everything from the joiner secret onward must follow without them.
            ASSERT_TRUE(joined);
            EXPECT_EQ(joined->secrets.init_secret, s.init_secret);
            EXPECT_EQ(joined->secrets.membership_key, s.membership_key);
            EXPECT_EQ(joined->welcome_secret, keys->welcome_secret);
            // The welcome secret can also be derived on its own. It has to match the one from the
            // full schedule, or a joiner could not open what the committer sealed.
            auto welcome = derive_welcome_secret(keys->joiner_secret, hex_field(v, "psk_secret"));
            ASSERT_TRUE(welcome);
            EXPECT_EQ(*welcome, keys->welcome_secret);

            // Carries the derived value forward, not the one in the file.
            init_secret = s.init_secret;
            ++epoch;
        }
    }
}

// The joiner encapsulates to the group's external public key and sends kem_output; a member
// recovers the same init secret with the private key. This replaces the init secret of the
// previous epoch, which an outsider does not know.
TEST(KeySchedule, ExternalInitGivesTheJoinerAndTheGroupOneInitSecret) {
    auto group_key = external_key_pair(Bytes(32, 7));
    ASSERT_TRUE(group_key);
    auto joiner = external_init_sender(group_key->public_key);
    ASSERT_TRUE(joiner);
    EXPECT_EQ(joiner->init_secret.size(), 32u);

    auto member = external_init_receiver(group_key->private_key, joiner->kem_output);
    ASSERT_TRUE(member);
    EXPECT_EQ(*member, joiner->init_secret);

    auto other_key = external_key_pair(Bytes(32, 8));
    ASSERT_TRUE(other_key);
    auto wrong = external_init_receiver(other_key->private_key, joiner->kem_output);
    // Decapsulating with another key need not fail, since the KEM output carries no proof of the
    // key it was made for. Either an error or a different secret is accepted.
    EXPECT_TRUE(!wrong || *wrong != joiner->init_secret);
    // Five bytes are too short for a KEM output, and that must give an error, not a secret.
    EXPECT_FALSE(external_init_receiver(group_key->private_key, Bytes(5, 1)));
}

TEST(KeySchedule, ConfirmationTagChecksKeyAndTranscript) {
    const Bytes key(32, 1), transcript(32, 2);
    const Bytes tag = confirmation_tag(key, transcript);
    EXPECT_TRUE(verify_confirmation_tag(key, transcript, tag));
    Bytes flipped = tag;
    flipped[0] ^= 1;
    EXPECT_FALSE(verify_confirmation_tag(key, transcript, flipped));
    EXPECT_FALSE(verify_confirmation_tag(key, Bytes(32, 3), tag));
    // A tag one byte short is a correct prefix, so the comparison has to include the length.
    EXPECT_FALSE(verify_confirmation_tag(key, transcript, Bytes(tag.begin(), tag.end() - 1)));
}

TEST(KeySchedule, ExporterRefusesLengthsBeyondTheLabelEncoding) {
    // 0x10000 is 65536, one more than the two-byte length in the label can hold; cut to 16 bits it
    // would become 0.
    EXPECT_FALSE(export_secret(Bytes(32, 1), "a", {}, 0x10000));
    // 64 bytes are two hash blocks of 32, so the expansion has to go past its first block.
    auto exported = export_secret(Bytes(32, 1), "a", {}, 64);
    ASSERT_TRUE(exported);
    EXPECT_EQ(exported->size(), 64u);
}

TEST(KeySchedule, EpochSecretsSurviveStorageAndDamageIsRefused) {
    // zero_secret() takes the place of the commit secret and the PSK secret. The context is only
    // hashed in as bytes, so it need not be a real encoded GroupContext.
    auto keys = advance_epoch(Bytes(32, 1), zero_secret(), zero_secret(), Bytes{1, 2, 3});
    ASSERT_TRUE(keys);
    codec::Writer out;
    write_epoch_secrets(out, keys->secrets);
    const Bytes stored = out.take();

    auto restored = codec::decode_all<EpochSecrets>(stored, read_epoch_secrets);
    ASSERT_TRUE(restored);
    EXPECT_EQ(restored->init_secret, keys->secrets.init_secret);
    EXPECT_EQ(restored->exporter_secret, keys->secrets.exporter_secret);
    EXPECT_EQ(restored->epoch_authenticator, keys->secrets.epoch_authenticator);

    // Tries each shorter length from 0 to size - 1, so a cut between two secrets is refused just
    // like a cut inside one.
    for (std::size_t length = 0; length < stored.size(); ++length)
        EXPECT_FALSE(codec::decode_all<EpochSecrets>(ByteView(stored).first(length), read_epoch_secrets))
            << "truncated to " << length;
    Bytes short_secret = stored;
    // Byte 0 is the length prefix of the first secret. With 31 in place of 32, every later field
    // would also start one byte early.
    short_secret[0] = 31; // first secret claims 31 bytes
    EXPECT_FALSE(codec::decode_all<EpochSecrets>(short_secret, read_epoch_secrets));
}

} // namespace
} // namespace tw::mls
