/*
 * Checks the HPKE functions in two ways: against fixed test vectors, and with freshly generated
 * keys. The vector tests pass in the ephemeral key pair, which makes sealing repeatable and lets
 * its output be compared byte by byte. The tests with fresh keys can't predict the output, so they
 * open what was sealed and then change one input at a time to see the opening fail. The labeled
 * functions are tested the same way, with a label and a context as the inputs that must match.
 */
#include "mls/cipher_suite.h"
#include "vector_data.h"

#include <gtest/gtest.h>

namespace tw::mls {
namespace {

// GoogleTest builds a new fixture for each test, so the vector file is loaded once per test and no
// test sees another's state. The helper reads top-level fields only; nested objects go through
// vectors::hex_field directly.
class HpkeVector : public ::testing::Test {
  protected:
    const nlohmann::json v = vectors::load("hpke-base-x25519-sha256-aes128gcm.json");
    Bytes field(const char* key) const { return vectors::hex_field(v, key); }
};

// Derivation depends on the input keying material alone, so both halves of each pair must equal
// the vector. The E names are the sender's ephemeral pair, the R names the recipient's.
TEST_F(HpkeVector, DerivesBothKeyPairs) {
    struct Case {
        const char* ikm;
        const char* private_key;
        const char* public_key;
    };
    for (Case c : {Case{"ikmE", "skEm", "pkEm"}, Case{"ikmR", "skRm", "pkRm"}}) {
        auto pair = derive_key_pair(field(c.ikm));
        ASSERT_TRUE(pair) << c.ikm;
        EXPECT_EQ(pair->private_key, field(c.private_key)) << c.ikm;
        EXPECT_EQ(pair->public_key, field(c.public_key)) << c.ikm;
    }
}

TEST_F(HpkeVector, SealsAndOpensTheFirstMessage) {
    const auto& encryption = v.at("encryption");
    // With the ephemeral pair fixed, the KEM output and the ciphertext depend only on the inputs.
    // A pair generated inside the seal would make them differ on every run.
    HpkeKeyPair ephemeral{field("skEm"), field("pkEm")};
    auto sealed =
        hpke_seal_with_ephemeral(ephemeral, field("pkRm"), field("info"),
                                 vectors::hex_field(encryption, "aad"), vectors::hex_field(encryption, "pt"));
    ASSERT_TRUE(sealed);
    EXPECT_EQ(sealed->kem_output, field("enc"));
    EXPECT_EQ(sealed->ciphertext, vectors::hex_field(encryption, "ct"));

    // Opens the vector's own ciphertext, not the one sealed above, so the two directions are
    // judged independently. An error made alike in both would still show.
    auto opened = hpke_open(field("skRm"), field("enc"), field("info"), vectors::hex_field(encryption, "aad"),
                            vectors::hex_field(encryption, "ct"));
    ASSERT_TRUE(opened);
    EXPECT_EQ(*opened, vectors::hex_field(encryption, "pt"));
}

// Sender and receiver must reach the same secret without a message passing between them: the
// sender from the ephemeral pair and the recipient's public key, the receiver from its private key
// and the KEM output.
TEST_F(HpkeVector, ExportsOnBothSides) {
    HpkeKeyPair ephemeral{field("skEm"), field("pkEm")};
    for (const auto& e : v.at("exports")) {
        Bytes context = vectors::hex_field(e, "exporter_context");
        // The requested output length comes from the vector, so each entry can ask for a different
        // one.
        auto length = e.at("L").get<std::size_t>();
        Bytes expected = vectors::hex_field(e, "exported_value");
        auto sent =
            hpke_export_sender_with_ephemeral(ephemeral, field("pkRm"), field("info"), context, length);
        ASSERT_TRUE(sent);
        EXPECT_EQ(sent->kem_output, field("enc"));
        EXPECT_EQ(sent->secret, expected);
        auto received = hpke_export_receiver(field("skRm"), field("enc"), field("info"), context, length);
        ASSERT_TRUE(received);
        EXPECT_EQ(*received, expected);
    }
}

TEST(Hpke, FreshSealsOpenOnlyWithTheirInputs) {
    HpkeKeyPair recipient = generate_key_pair();
    HpkeKeyPair other = generate_key_pair();
    const Bytes info = {1, 2, 3};
    const Bytes aad = {4, 5};
    const Bytes plaintext = {'h', 'i'};
    auto first = hpke_seal(recipient.public_key, info, aad, plaintext);
    auto second = hpke_seal(recipient.public_key, info, aad, plaintext);
    ASSERT_TRUE(first && second);
    EXPECT_NE(first->kem_output, second->kem_output) << "every seal uses a fresh ephemeral key";
    EXPECT_EQ(*hpke_open(recipient.private_key, first->kem_output, info, aad, first->ciphertext), plaintext);

    // A copy with one bit flipped; first keeps its true KEM output for the other cases.
    Bytes tampered_kem_output = first->kem_output;
    tampered_kem_output[0] ^= 1;
    struct Case {
        const char* name;
        ByteView private_key, kem_output, info, aad;
    };
    // Named objects and not temporaries, because Case holds views and these bytes must outlive the
    // table. One point has the full 32 bytes and the other only 31, so a bad value and a bad
    // length are tested apart.
    const Bytes zero_point(32, 0);
    const Bytes short_point(31, 9);
    // Each case changes one argument of the opening that succeeded above. The last two reuse the
    // existing arrays: {4, 5} stands in as the wrong info, and {1, 2, 3} as the wrong aad.
    const Case cases[] = {
        {"other recipient", other.private_key, first->kem_output, info, aad},
        {"tampered KEM output", recipient.private_key, tampered_kem_output, info, aad},
        {"small-order KEM output", recipient.private_key, zero_point, info, aad},
        {"short KEM output", recipient.private_key, short_point, info, aad},
        {"other info", recipient.private_key, first->kem_output, aad, aad},
        {"other aad", recipient.private_key, first->kem_output, info, info},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(hpke_open(c.private_key, c.kem_output, c.info, c.aad, first->ciphertext)) << c.name;
}

TEST(Hpke, EncryptWithLabelBindsLabelAndContext) {
    HpkeKeyPair recipient = generate_key_pair();
    const Bytes context = {7};
    auto sealed = encrypt_with_label(recipient.public_key, "UpdatePathNode", context, as_bytes("secret"));
    ASSERT_TRUE(sealed);
    // The opening with the right label and context comes first as the control; the next two change
    // only the label and then only the context, which becomes empty.
    EXPECT_TRUE(decrypt_with_label(recipient.private_key, "UpdatePathNode", context, *sealed));
    EXPECT_FALSE(decrypt_with_label(recipient.private_key, "Welcome", context, *sealed));
    EXPECT_FALSE(decrypt_with_label(recipient.private_key, "UpdatePathNode", {}, *sealed));
}

// One context hashed once serves every recipient: each opens its own ciphertext, under fresh ephemeral
// keys, and only with the label and context it was sealed under.
TEST(Hpke, LabeledEncryptionSealsOneContextToManyRecipients) {
    const Bytes context(3000, 0x5c);
    const LabeledEncryption sealing("Welcome", context);
    HpkeKeyPair first = generate_key_pair();
    HpkeKeyPair second = generate_key_pair();
    auto to_first = sealing.seal(first.public_key, as_bytes("one"));
    auto to_second = sealing.seal(second.public_key, as_bytes("two"));
    ASSERT_TRUE(to_first && to_second);
    EXPECT_NE(to_first->kem_output, to_second->kem_output);
    // The result is compared without dereferencing it, so a failed opening shows up as a mismatch.
    EXPECT_EQ(decrypt_with_label(first.private_key, "Welcome", context, *to_first),
              Bytes(as_bytes("one").begin(), as_bytes("one").end()));
    EXPECT_EQ(decrypt_with_label(second.private_key, "Welcome", context, *to_second),
              Bytes(as_bytes("two").begin(), as_bytes("two").end()));
    // Three refusals with one difference each: the wrong recipient, a context of the same length
    // with other bytes, and another label.
    EXPECT_FALSE(decrypt_with_label(second.private_key, "Welcome", context, *to_first));
    EXPECT_FALSE(decrypt_with_label(first.private_key, "Welcome", Bytes(3000, 0x5d), *to_first));
    EXPECT_FALSE(decrypt_with_label(first.private_key, "UpdatePathNode", context, *to_first));
}

} // namespace
} // namespace tw::mls
