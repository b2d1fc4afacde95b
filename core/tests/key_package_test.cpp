/*
 * Checks that key packages, leaf nodes, credentials and extensions are built, signed, encoded and
 * validated correctly. Most tests start from a package made with a fixed seed and a fixed time,
 * then change one thing and ask the validator or the signature check about it. A change to signed
 * content is followed by new signatures where the test is about the content, because a stale
 * signature would cause a refusal by itself. The codec tests at the end work on bytes written by
 * hand.
 */
#include "crypto/primitives.h"
#include "mls/cipher_suite.h"
#include "mls/key_package.h"

#include <functional>
#include <gtest/gtest.h>

namespace tw::mls {
namespace {

// A fixed time instead of the clock, so the lifetime limits can be checked to the second.
constexpr std::uint64_t kNow = 1'800'000'000;

// The order of the members matters: public_key is derived from seed, so seed has to be initialized
// first. Giving only a seed, as in Signer{Bytes(32, 0x22)}, therefore yields the matching public
// key as well.
struct Signer {
    Bytes seed = Bytes(32, 0x11);
    Bytes public_key = *crypto::ed25519_public_key(seed);
    SignatureKey key() const { return {seed, public_key}; }
};

KeyPackageWithKeys make(const Signer& signer, bool last_resort = false) {
    Credential credential = basic_credential(as_bytes("user"));
    // The request holds a pointer to the local credential, which must stay alive until
    // make_key_package returns.
    KeyPackageRequest request{signer.key(), &credential, kNow, last_resort};
    return *make_key_package(request);
}

// Re-signs the leaf and the package after a change, so that only the change itself is judged.
void resign(KeyPackage& package, const Signer& signer) {
    // The leaf is signed first because the package signature covers the leaf with its signature.
    // In the other order, the new leaf signature would invalidate the one on the package.
    ASSERT_TRUE(sign_leaf_node(package.leaf_node, signer.key(), std::nullopt));
    package.signature = *sign_with_label(signer.key(), "KeyPackageTBS", key_package_tbs(package));
}

TEST(KeyPackage, MadePackageIsValidAndRoundTrips) {
    Signer signer;
    for (bool last_resort : {false, true}) {
        KeyPackageWithKeys made = make(signer, last_resort);
        const KeyPackage& package = made.package;
        EXPECT_TRUE(validate_key_package(package, kNow));
        EXPECT_EQ(is_last_resort(package), last_resort);
        // With kNow at 1'800'000'000, the lifetime runs from 1'799'996'400 to 1'807'257'600.
        EXPECT_EQ(package.leaf_node.lifetime.not_before, kNow - 3600);
        EXPECT_EQ(package.leaf_node.lifetime.not_after, kNow + 7'257'600);
        EXPECT_EQ(package.leaf_node.capabilities, default_capabilities());
        EXPECT_EQ(*crypto::x25519_public_key(made.init_private_key), package.init_key);
        EXPECT_EQ(*crypto::x25519_public_key(made.encryption_private_key), package.leaf_node.encryption_key);
        auto decoded = decode_key_package(encode_key_package(package));
        ASSERT_TRUE(decoded);
        EXPECT_EQ(*decoded, package);
    }
}

TEST(KeyPackage, ValidationRefusesEachDefect) {
    Signer signer;
    Signer other{Bytes(32, 0x22)};
    struct Case {
        const char* name;
        std::function<void(KeyPackage&)> change;
        // False leaves the old signatures in place. That is the point of the signature cases, and
        // the update leaf needs it too: signing one without a group fails, so resign would stop
        // there.
        bool resign;
        // Only the two lifetime cases override this. They leave the package unchanged and move the
        // time of the check instead.
        std::uint64_t now = kNow;
    };
    // In the signer's key case the leaf names the other public key but is signed with the first
    // signer's seed, so the signature doesn't verify under the key it names. The lifetime cases
    // lie one second outside the limits, at 3601 before and 7'257'601 after.
    const Case cases[] = {
        {"protocol version", [](KeyPackage& p) { p.version = 2; }, true},
        {"cipher suite", [](KeyPackage& p) { p.cipher_suite = 3; }, true},
        {"package signature", [](KeyPackage& p) { p.signature[0] ^= 1; }, false},
        {"leaf signature", [](KeyPackage& p) { p.leaf_node.signature[0] ^= 1; }, false},
        {"changed after signing", [](KeyPackage& p) { p.init_key[0] ^= 1; }, false},
        {"signature key not the signer's",
         [&](KeyPackage& p) { p.leaf_node.signature_key = other.public_key; }, true},
        {"leaf source update", [](KeyPackage& p) { p.leaf_node.source = LeafNodeSource::update; }, false},
        {"init key equals encryption key", [](KeyPackage& p) { p.init_key = p.leaf_node.encryption_key; },
         true},
        {"credential type not in capabilities",
         [](KeyPackage& p) { p.leaf_node.capabilities.credentials = {2}; }, true},
        {"extension not in capabilities",
         [](KeyPackage& p) {
             p.leaf_node.extensions.push_back({0xff00, {}});
         },
         true},
        {"cipher suite not in capabilities",
         [](KeyPackage& p) { p.leaf_node.capabilities.cipher_suites = {2}; }, true},
        {"not yet valid", [](KeyPackage&) {}, false, kNow - 3601},
        {"expired", [](KeyPackage&) {}, false, kNow + 7'257'601},
    };
    for (const Case& c : cases) {
        // A new package for each case, so that the defects don't add up and each refusal has a
        // single cause.
        KeyPackage package = make(signer).package;
        c.change(package);
        if (c.resign)
            resign(package, signer);
        EXPECT_FALSE(validate_key_package(package, c.now)) << c.name;
    }
    // The edges of the lifetime are inside it.
    KeyPackage package = make(signer).package;
    // Both limits are inclusive: the same two moments shifted by one second outwards are refused
    // in the table above.
    EXPECT_TRUE(validate_key_package(package, kNow - 3600));
    EXPECT_TRUE(validate_key_package(package, kNow + 7'257'600));
}

TEST(LeafNode, SignatureCoversGroupAndLeafIndexForUpdates) {
    Signer signer;
    // Starts from a key package leaf, whose signature covers no group, and then turns it into an
    // update leaf.
    LeafNode leaf = make(signer).package.leaf_node;
    leaf.source = LeafNodeSource::update;
    const Bytes group_id = {1, 2, 3};
    EXPECT_FALSE(sign_leaf_node(leaf, signer.key(), std::nullopt)) << "an update leaf needs its group";
    ASSERT_TRUE(sign_leaf_node(leaf, signer.key(), LeafNodeGroupContext{group_id, 4}));
    // The same group and index verify; a different index and a shortened group id each fail. A
    // signed leaf therefore can't be moved to another position or group.
    EXPECT_TRUE(verify_leaf_node_signature(leaf, LeafNodeGroupContext{group_id, 4}));
    EXPECT_FALSE(verify_leaf_node_signature(leaf, LeafNodeGroupContext{group_id, 5}));
    EXPECT_FALSE(verify_leaf_node_signature(leaf, LeafNodeGroupContext{Bytes{1, 2}, 4}));

    leaf.source = LeafNodeSource::commit;
    leaf.parent_hash = Bytes(32, 0xab);
    // Changing the source and the parent hash changes the signed content, so the leaf needs a new
    // signature. Index 0 is an ordinary position and still has to be given.
    ASSERT_TRUE(sign_leaf_node(leaf, signer.key(), LeafNodeGroupContext{group_id, 0}));
    auto decoded = decode_leaf_node(encode_leaf_node(leaf));
    ASSERT_TRUE(decoded);
    // Compares encodings, so that the parent hash and the signature must survive decoding byte for
    // byte; the check after it verifies the signature on the decoded leaf.
    EXPECT_EQ(encode_leaf_node(*decoded), encode_leaf_node(leaf));
    EXPECT_TRUE(verify_leaf_node_signature(*decoded, LeafNodeGroupContext{group_id, 0}));
}

TEST(Credential, CodecRefusesUnknownTypes) {
    struct Case {
        const char* name;
        Bytes encoded;
        bool valid;
    };
    // Two bytes of type, then a length and the content. For x509 the outer length 04 covers two
    // certificates, each with its own length: 01 aa and 01 bb. The cut identity announces 3 bytes
    // and has 1, while the last case announces 0 and leaves one byte over.
    const Case cases[] = {
        {"basic", {0x00, 0x01, 0x02, 'a', 'b'}, true},
        {"x509 with two certificates", {0x00, 0x02, 0x04, 0x01, 0xaa, 0x01, 0xbb}, true},
        {"unknown type", {0x00, 0x03, 0x00}, false},
        {"basic, identity cut short", {0x00, 0x01, 0x03, 'a'}, false},
        {"basic, trailing byte", {0x00, 0x01, 0x00, 0x00}, false},
    };
    for (const Case& c : cases) {
        auto credential = decode_credential(c.encoded);
        EXPECT_EQ(credential.has_value(), c.valid) << c.name;
        // A refused credential has nothing to encode. An accepted one must give back exactly the
        // bytes it was read from.
        if (credential)
            EXPECT_EQ(encode_credential(*credential), c.encoded) << c.name;
    }
}

TEST(Extensions, RepeatedTypeIsRefused) {
    // The list length 06 covers two entries of three bytes, each with type 00 0a and an empty body
    // (00). The lengths are all consistent, so only the repeated type can cause the refusal.
    const Bytes repeated = {0x06, 0x00, 0x0a, 0x00, 0x00, 0x0a, 0x00};
    codec::Reader in(repeated);
    EXPECT_FALSE(read_extensions(in));
}

} // namespace
} // namespace tw::mls
