/*
 * Checks the crypto primitives, and the labelled MLS operations, against fixed expected values and
 * against inputs that must be refused. The CryptoBasics tests each read one section of a shared
 * JSON entry, which suite_one_vector loads on first use, and decode its hex fields to bytes before
 * the call. The Primitives tests carry their inputs and expected outputs in the source and do not
 * touch the vector file. Calls that can fail return a result that is tested as a boolean and then
 * dereferenced. The tests keep no other state in common, so they can run in any order.
 */
#include "crypto/primitives.h"
#include "mls/cipher_suite.h"
#include "vector_data.h"

#include <gtest/gtest.h>

namespace tw {
namespace {

const nlohmann::json& suite_one_vector() {
    // The lambda runs on the first call and its result lives until the process ends, so the
    // references that tests take into it with at() stay valid. If loading throws, the static stays
    // uninitialised and the next call tries again.
    static const nlohmann::json vector = [] {
        for (const auto& entry : vectors::load("crypto-basics.json"))
            if (entry.at("cipher_suite") == 1)
                return entry;
        // Without an entry for suite 1 this is a JSON null. Calling at() on that throws, so the
        // tests using it fail instead of passing with nothing checked.
        return nlohmann::json();
    }();
    return vector;
}

TEST(CryptoBasics, RefHash) {
    const auto& v = suite_one_vector().at("ref_hash");
    EXPECT_EQ(mls::ref_hash(v.at("label").get<std::string>(), vectors::hex_field(v, "value")),
              vectors::hex_field(v, "out"));
}

TEST(CryptoBasics, ExpandWithLabel) {
    const auto& v = suite_one_vector().at("expand_with_label");
    auto out = mls::expand_with_label(vectors::hex_field(v, "secret"), v.at("label").get<std::string>(),
                                      vectors::hex_field(v, "context"), v.at("length").get<std::uint16_t>());
    // ASSERT leaves the test here on failure, so the dereference below does not run on a failed
    // result.
    ASSERT_TRUE(out);
    EXPECT_EQ(*out, vectors::hex_field(v, "out"));
}

TEST(CryptoBasics, DeriveSecret) {
    const auto& v = suite_one_vector().at("derive_secret");
    auto out = mls::derive_secret(vectors::hex_field(v, "secret"), v.at("label").get<std::string>());
    ASSERT_TRUE(out);
    EXPECT_EQ(*out, vectors::hex_field(v, "out"));
}

// DeriveTreeSecret is ExpandWithLabel with the generation as a 32-bit context.
TEST(CryptoBasics, DeriveTreeSecret) {
    const auto& v = suite_one_vector().at("derive_tree_secret");
    auto generation = v.at("generation").get<std::uint32_t>();
    // The most significant byte comes first whatever the host's byte order: a generation of
    // 0x01020304 becomes 01 02 03 04. Each cast keeps the low 8 bits of the shifted value.
    const std::uint8_t context[4] = {std::uint8_t(generation >> 24), std::uint8_t(generation >> 16),
                                     std::uint8_t(generation >> 8), std::uint8_t(generation)};
    auto out = mls::expand_with_label(vectors::hex_field(v, "secret"), v.at("label").get<std::string>(),
                                      context, v.at("length").get<std::uint16_t>());
    ASSERT_TRUE(out);
    EXPECT_EQ(*out, vectors::hex_field(v, "out"));
}

TEST(CryptoBasics, SignWithLabel) {
    const auto& v = suite_one_vector().at("sign_with_label");
    Bytes seed = vectors::hex_field(v, "priv");
    Bytes public_key = vectors::hex_field(v, "pub");
    Bytes content = vectors::hex_field(v, "content");
    std::string label = v.at("label").get<std::string>();
    Bytes signature = vectors::hex_field(v, "signature");

    // The vector's private key is the seed, so the public key must follow from it. This shows that
    // the two belong together before they are used as a pair for signing.
    EXPECT_EQ(*crypto::ed25519_public_key(seed), public_key);
    EXPECT_TRUE(mls::verify_with_label(public_key, label, content, signature));
    // Ed25519 is deterministic: our own signature is the vector's.
    EXPECT_EQ(*mls::sign_with_label({seed, public_key}, label, content), signature);

    // One flipped bit is enough. Byte 10 lies in the first 32 bytes of the 64-byte signature, the
    // half that encodes the point R.
    Bytes tampered = signature;
    tampered[10] ^= 0x01;
    EXPECT_FALSE(mls::verify_with_label(public_key, label, content, tampered));
    // The label is part of what is signed, so a correct signature over the same content must fail
    // under a longer label.
    EXPECT_FALSE(mls::verify_with_label(public_key, label + "x", content, signature));
}

TEST(CryptoBasics, EncryptWithLabel) {
    const auto& v = suite_one_vector().at("encrypt_with_label");
    Bytes private_key = vectors::hex_field(v, "priv");
    Bytes public_key = vectors::hex_field(v, "pub");
    std::string label = v.at("label").get<std::string>();
    Bytes context = vectors::hex_field(v, "context");
    Bytes plaintext = vectors::hex_field(v, "plaintext");
    mls::HpkeCiphertext given{vectors::hex_field(v, "kem_output"), vectors::hex_field(v, "ciphertext")};

    // Opening a ciphertext made elsewhere checks the key schedule and the label encoding; a round
    // trip alone would also pass if both directions shared the same mistake.
    auto opened = mls::decrypt_with_label(private_key, label, context, given);
    ASSERT_TRUE(opened) << opened.error().message;
    EXPECT_EQ(*opened, plaintext);

    // Sealing draws a fresh ephemeral key each time, so the output cannot be compared with the
    // vector's bytes. It is opened again instead.
    auto sealed = mls::encrypt_with_label(public_key, label, context, plaintext);
    ASSERT_TRUE(sealed);
    EXPECT_EQ(*mls::decrypt_with_label(private_key, label, context, *sealed), plaintext);
    // The context is bound into the encryption: the right key and label with another context must
    // not open it.
    EXPECT_FALSE(mls::decrypt_with_label(private_key, label, as_bytes("other context"), *sealed));
}

// The wrappers against published values of each primitive, and their refusals.
TEST(Primitives, Sha256AndHmacMatchPublishedValues) {
    EXPECT_EQ(crypto::sha256(as_bytes("abc")),
              vectors::from_hex("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
    // RFC 4231 test case 2.
    EXPECT_EQ(crypto::hmac_sha256(as_bytes("Jefe"), as_bytes("what do ya want for nothing?")),
              vectors::from_hex("5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"));
}

TEST(Primitives, HkdfMatchesRfc5869CaseOne) {
    Bytes ikm(22, 0x0b);
    Bytes salt = vectors::from_hex("000102030405060708090a0b0c");
    Bytes info = vectors::from_hex("f0f1f2f3f4f5f6f7f8f9");
    Bytes prk = crypto::hkdf_extract(salt, ikm);
    EXPECT_EQ(prk, vectors::from_hex("077709362c2e32df0ddc3f0dc47bba6390b6c73bb50f9c3122ec844ad7c2b3e5"));
    // 42 bytes need two SHA-256 blocks, 32 from the first and 10 from the second, so both the
    // chaining and the final cut are covered.
    EXPECT_EQ(*crypto::hkdf_expand(prk, info, 42),
              vectors::from_hex(
                  "3cb25f25faacd57a90434f64d0362f2a2d2d0a90cf1a5a4c5db02d56ecc4c5bf34007208d5b887185865"));
    // HKDF-Expand numbers its blocks with a single byte starting at 1, which allows at most 255
    // blocks of 32 bytes. 8160 bytes must therefore succeed and 8161 must be refused.
    EXPECT_TRUE(crypto::hkdf_expand(prk, info, 255 * 32));
    EXPECT_FALSE(crypto::hkdf_expand(prk, info, 255 * 32 + 1));
}

TEST(Primitives, AesGcmMatchesPublishedCaseAndRejectsTampering) {
    // McGrew and Viega's GCM test case 4 (AES-128, 60-byte plaintext, 20-byte AAD).
    Bytes key = vectors::from_hex("feffe9928665731c6d6a8f9467308308");
    Bytes nonce = vectors::from_hex("cafebabefacedbaddecaf888");
    Bytes aad = vectors::from_hex("feedfacedeadbeeffeedfacedeadbeefabaddad2");
    Bytes plaintext =
        vectors::from_hex("d9313225f88406e5a55909c5aff5269a86a7a9531534f7da2e4c303d8a318a721c3c0c95956809"
                          "532fcf0e2449a6b525b16aedf5aa0de657ba637b39");
    Bytes expected =
        vectors::from_hex("42831ec2217774244b7221b784d0d49ce3aa212f2c02a4e035c17e2329aca12e21d514b25466931c"
                          "7d8f6a5aac84aa051ba30b396a0aac973d58e0915bc94fbc3221a5db94fae95ae7121a47");
    auto sealed = crypto::aes128gcm_seal(key, nonce, aad, plaintext);
    ASSERT_TRUE(sealed);
    EXPECT_EQ(*sealed, expected);
    EXPECT_EQ(*crypto::aes128gcm_open(key, nonce, aad, expected), plaintext);

    struct Tamper {
        const char* name;
        std::size_t index;
    };
    // The sealed form is the 60 ciphertext bytes followed by the 16-byte tag, 76 in all. Index 0
    // changes the ciphertext and index 75 the tag, and either must make opening fail.
    for (Tamper t : {Tamper{"ciphertext", 0}, Tamper{"tag", expected.size() - 1}}) {
        Bytes bad = expected;
        bad[t.index] ^= 0x80;
        EXPECT_FALSE(crypto::aes128gcm_open(key, nonce, aad, bad)) << t.name;
    }
    EXPECT_FALSE(crypto::aes128gcm_open(key, nonce, as_bytes("other"), expected));
    // 15 bytes is one short of the tag alone, so there is no room for any ciphertext. The length
    // has to be checked before the tag is split off.
    EXPECT_FALSE(crypto::aes128gcm_open(key, nonce, aad, Bytes(15, 0)));
    // A 15-byte key does not fit AES-128. GCM itself defines nonces of other lengths, but the
    // wrapper must refuse the 8-byte one below.
    EXPECT_FALSE(crypto::aes128gcm_seal(Bytes(15, 0), nonce, aad, plaintext));
    EXPECT_FALSE(crypto::aes128gcm_seal(key, Bytes(8, 0), aad, plaintext));
}

TEST(Primitives, X25519MatchesRfc7748AndRefusesZeroOutput) {
    Bytes alice = vectors::from_hex("77076d0a7318a57d3c16c17251b26645df4c2f87ebc0992ab177fba51db92c2a");
    Bytes bob = vectors::from_hex("5dab087e624a8a4b79e17f8b83800ee66f3bb1292618b6fd1c2f8b27ff88e0eb");
    Bytes alice_public = *crypto::x25519_public_key(alice);
    EXPECT_EQ(alice_public,
              vectors::from_hex("8520f0098930a754748b7ddcb43ef75a0dbf3a0d26381af4eba4a98eaa9b4e6a"));
    Bytes bob_public = *crypto::x25519_public_key(bob);
    Bytes shared = vectors::from_hex("4a5d9d5ba4ce2de1728e3bf480350f25e07e21c947d19e3376f09b3c1e161742");
    // Each side combines its own private key with the other's public key, and both must reach the
    // same secret.
    EXPECT_EQ(*crypto::x25519(alice, bob_public), shared);
    EXPECT_EQ(*crypto::x25519(bob, alice_public), shared);

    // A small-order point gives the all-zero secret.
    EXPECT_FALSE(crypto::x25519(alice, Bytes(32, 0)));
    // The scalar is one byte short while the point is valid, so only the length check can refuse
    // it.
    EXPECT_FALSE(crypto::x25519(Bytes(31, 1), bob_public));
}

// RFC 7748 §5.2: scalars and u-coordinates as given (unclamped, the second u with its top bit set),
// and the function applied to its own output 1 and 1,000 times.
TEST(Primitives, X25519MatchesRfc7748FunctionVectors) {
    struct Case {
        const char* scalar;
        const char* u;
        const char* result;
    };
    for (Case c : {Case{"a546e36bf0527c9d3b16154b82465edd62144c0ac1fc5a18506a2244ba449ac4",
                        "e6db6867583030db3594c1a424b15f7c726624ec26b3353b10a903a6d0ab1c4c",
                        "c3da55379de9c6908e94ea4df28d084f32eccf03491c71f754b4075577a28552"},
                   Case{"4b66e9d4d1b4673c5ad22691957d6af5c11b6421e0ea01d42ca4169e7918ba0d",
                        "e5210f12786811d3f4b7959d0538ae2c31dbe7106fc03c3efc4cd549c715a493",
                        "95cbde9476e8907d7aade45cb4b873f88b595a68799fa152e6f8f7647aac7957"}})
        EXPECT_EQ(*crypto::x25519(vectors::from_hex(c.scalar), vectors::from_hex(c.u)),
                  vectors::from_hex(c.result));

    // Scalar and point both start as the number 9, the base point, written with the least
    // significant byte first.
    Bytes k = vectors::from_hex("0900000000000000000000000000000000000000000000000000000000000000");
    Bytes u = k;
    for (int iteration = 1; iteration <= 1000; ++iteration) {
        // The result must be computed before anything is moved, since the call reads both values.
        // Then the old scalar becomes the next point and the result the next scalar; swapping
        // these steps would feed a moved-from buffer into the function.
        Bytes next = *crypto::x25519(k, u);
        u = std::move(k);
        k = std::move(next);
        if (iteration == 1)
            EXPECT_EQ(k,
                      vectors::from_hex("422c8e7a6227d7bca1350b3e2bb7279f7897b87bb6854b783c60e80311ae3079"));
    }
    EXPECT_EQ(k, vectors::from_hex("684cf59ba83309552800ef566f2f4d3c1c3887c49360e3875f2eb94d99532c51"));
}

TEST(Primitives, Ed25519RefusesMalformedInputs) {
    Bytes seed(32, 0x42);
    Bytes public_key = *crypto::ed25519_public_key(seed);
    Bytes signature = *crypto::ed25519_sign(seed, public_key, as_bytes("message"));
    EXPECT_TRUE(crypto::ed25519_verify(public_key, as_bytes("message"), signature));
    EXPECT_FALSE(crypto::ed25519_verify(public_key, as_bytes("messagE"), signature));
    // The key is cut to 31 bytes and, in the next check, the signature to 63. Each check leaves
    // the other inputs valid, so the short one is what causes the refusal.
    EXPECT_FALSE(crypto::ed25519_verify(ByteView(public_key).first(31), as_bytes("message"), signature));
    EXPECT_FALSE(crypto::ed25519_verify(public_key, as_bytes("message"), ByteView(signature).first(63)));
    // Signing takes the seed and the public key separately and must check the length of both.
    EXPECT_FALSE(crypto::ed25519_sign(Bytes(31, 0), public_key, as_bytes("message")));
    EXPECT_FALSE(crypto::ed25519_sign(seed, ByteView(public_key).first(31), as_bytes("message")));
}

TEST(Primitives, RandomBytesAreFresh) {
    // Two independent 32-byte draws are equal with a chance of 1 in 2^256, so a match means that
    // the generator repeats itself.
    EXPECT_NE(crypto::random_bytes(32), crypto::random_bytes(32));
    // Zero is a valid length and gives an empty result.
    EXPECT_TRUE(crypto::random_bytes(0).empty());
}

} // namespace
} // namespace tw
