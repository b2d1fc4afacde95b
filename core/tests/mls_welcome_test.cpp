// Welcome, GroupSecrets and GroupInfo (welcome.json).
#include "crypto/primitives.h"
#include "mls/key_schedule.h"
#include "mls/mls_message.h"
#include "mls/welcome.h"
#include "mls_vector_support.h"

#include <gtest/gtest.h>

namespace tw::mls {
namespace {

using test::hex_field;

// Follows a new member's way into a group: find its entry in the Welcome by key package reference,
// open the group secrets with its init key, derive the welcome secret from the joiner secret, and
// open the group info with that. Recorded vectors test this chain first. Group and Joiner then
// supply fresh keys for sealing a Welcome, and the tests check who can open it, which changes
// break it and that damaged encodings are refused.
TEST(Welcome, VectorJoins) {
    const auto vectors = test::load_vectors("welcome.json");
    ASSERT_FALSE(vectors.empty());
    for (const auto& v : vectors) {
        auto key_package = decode_mls_message(hex_field(v, "key_package"));
        ASSERT_TRUE(key_package);
        ASSERT_EQ(key_package->wire_format(), WireFormat::key_package);
        // The reference is taken over the key package itself, without the message around it.
        const Bytes ref = key_package_ref(encode_key_package(std::get<KeyPackage>(key_package->body)));

        const Bytes wire = hex_field(v, "welcome");
        auto message = decode_mls_message(wire);
        ASSERT_TRUE(message) << message.error().message;
        // Encoding the decoded message must give back the same bytes, so decoding loses nothing.
        EXPECT_EQ(encode_mls_message(*message), wire);
        const Welcome& welcome = std::get<Welcome>(message->body);

        auto secrets = open_group_secrets(welcome, ref, hex_field(v, "init_priv"));
        ASSERT_TRUE(secrets) << secrets.error().message;
        // With no pre-shared keys the zero secret takes their place in both derivations below.
        EXPECT_TRUE(secrets->psks.empty());
        auto welcome_secret = derive_welcome_secret(secrets->joiner_secret, zero_secret());
        ASSERT_TRUE(welcome_secret);
        auto info = open_group_info(welcome, *welcome_secret);
        ASSERT_TRUE(info) << info.error().message;
        EXPECT_TRUE(verify_group_info(*info, hex_field(v, "signer_pub")));

        // Starts again from the joiner secret, now with the decrypted context. A matching
        // confirmation tag shows that the joiner reached the same epoch keys as the group.
        auto keys = epoch_from_joiner(secrets->joiner_secret, zero_secret(),
                                      encode_group_context(info->group_context));
        ASSERT_TRUE(keys);
        EXPECT_TRUE(verify_confirmation_tag(keys->secrets.confirmation_key,
                                            info->group_context.confirmed_transcript_hash,
                                            info->confirmation_tag));
    }
}

// ref is computed from init, and members are initialised in the order they are declared, so init
// must stay first.
struct Joiner {
    HpkeKeyPair init = generate_key_pair();
    Bytes ref = key_package_ref(Bytes{1, 2, 3, static_cast<std::uint8_t>(init.public_key[0])});
};

// The order of the members matters here too: the public key comes from the seed, and info is
// signed with both.
struct Group {
    Bytes signer_seed = crypto::random_bytes(32);
    Bytes signer_pub = crypto::ed25519_public_key(signer_seed).value();
    EpochKeys keys = std::move(advance_epoch(Bytes(32, 1), Bytes(32, 2), zero_secret(), Bytes{7}).value());
    GroupInfo info = [this] {
        GroupInfo i;
        i.group_context.group_id = {0xab, 0xcd};
        i.group_context.epoch = 3;
        i.group_context.tree_hash = Bytes(32, 4);
        i.group_context.confirmed_transcript_hash = Bytes(32, 5);
        i.extensions.push_back(external_pub_extension(Bytes(32, 6)));
        i.confirmation_tag = Bytes(32, 9);
        // Not 0, because a later test sets the signer to 0 and needs that to be a change. The
        // extension above likewise gives that test something to clear.
        i.signer = 2;
        // Signing comes after the fields are filled in, since the signature covers them.
        EXPECT_TRUE(sign_group_info(i, {signer_seed, signer_pub}));
        return i;
    }();
};

TEST(Welcome, SealedWelcomeOpensForEachRecipientOnly) {
    const Group group;
    const Joiner first, second, outsider;
    // Only the second recipient is given a path secret, so the test can tell whether the optional
    // field reaches the right one.
    const WelcomeRecipient recipients[] = {{first.ref, first.init.public_key, std::nullopt},
                                           {second.ref, second.init.public_key, Bytes(32, 0x77)}};
    auto sealed = seal_welcome(group.info, group.keys.joiner_secret, group.keys.welcome_secret, recipients);
    ASSERT_TRUE(sealed);
    auto welcome = decode_mls_message(encode_mls_message({*sealed}));
    ASSERT_TRUE(welcome);
    const Welcome& received = std::get<Welcome>(welcome->body);

    for (const Joiner* joiner : {&first, &second}) {
        auto secrets = open_group_secrets(received, joiner->ref, joiner->init.private_key);
        ASSERT_TRUE(secrets);
        EXPECT_EQ(secrets->joiner_secret, group.keys.joiner_secret);
        // Compares addresses: the path secret must be present for second and absent for first.
        EXPECT_EQ(secrets->path_secret.has_value(), joiner == &second);
        auto info =
            open_group_info(received, derive_welcome_secret(secrets->joiner_secret, zero_secret()).value());
        ASSERT_TRUE(info);
        // Comparing the encodings covers all encoded fields at once, signature included.
        EXPECT_EQ(encode_group_info(*info), encode_group_info(group.info));
        EXPECT_TRUE(verify_group_info(*info, group.signer_pub));
    }
    // May be dereferenced directly, as the loop has already asserted that this call succeeds.
    EXPECT_EQ(open_group_secrets(received, second.ref, second.init.private_key)->path_secret,
              Bytes(32, 0x77));

    EXPECT_FALSE(open_group_secrets(received, outsider.ref, outsider.init.private_key)) << "not addressed";
    EXPECT_FALSE(open_group_secrets(received, first.ref, outsider.init.private_key)) << "wrong init key";
    EXPECT_FALSE(open_group_secrets(received, first.ref, second.init.private_key)) << "another member's key";
    EXPECT_FALSE(open_group_info(received, Bytes(32, 0))) << "wrong welcome secret";
    Welcome tampered = received;
    tampered.encrypted_group_info[0] ^= 1;
    // The welcome secret is the right one, so the flipped byte alone makes this fail.
    EXPECT_FALSE(open_group_info(tampered, group.keys.welcome_secret)) << "tampered group info";
    EXPECT_FALSE(open_group_secrets(tampered, first.ref, first.init.private_key))
        << "group secrets are bound to the encrypted group info";
}

TEST(GroupInfo, SignatureCoversEveryField) {
    const Group group;
    // The untouched info must verify first, or the refusals below would prove nothing.
    ASSERT_TRUE(verify_group_info(group.info, group.signer_pub));
    struct Case {
        const char* name;
        void (*tamper)(GroupInfo&);
    };
    // Each case changes one field and leaves the old signature in place, except the last, which
    // changes the signature itself.
    const Case cases[] = {
        {"epoch", [](GroupInfo& i) { ++i.group_context.epoch; }},
        {"tree hash", [](GroupInfo& i) { i.group_context.tree_hash[0] ^= 1; }},
        {"extensions", [](GroupInfo& i) { i.extensions.clear(); }},
        {"confirmation tag", [](GroupInfo& i) { i.confirmation_tag[0] ^= 1; }},
        {"signer", [](GroupInfo& i) { i.signer = 0; }},
        {"signature", [](GroupInfo& i) { i.signature[0] ^= 1; }},
    };
    for (const Case& c : cases) {
        GroupInfo info = group.info;
        c.tamper(info);
        EXPECT_FALSE(verify_group_info(info, group.signer_pub)) << c.name;
    }
    EXPECT_FALSE(verify_group_info(group.info, crypto::ed25519_public_key(Bytes(32, 1)).value()))
        << "other signer";
}

TEST(GroupInfo, ExternalPubExtension) {
    const Group group;
    auto key = find_external_pub(group.info.extensions);
    ASSERT_TRUE(key);
    EXPECT_EQ(*key, Bytes(32, 6));
    // A missing extension is a success that holds no key, which callers must keep apart from the
    // error given for malformed data.
    auto none = find_external_pub({});
    ASSERT_TRUE(none);
    EXPECT_FALSE(none->has_value());
    // Three malformed encodings: no length at all, a length of 5 followed by only two bytes, and a
    // length of 1 with one byte left over.
    for (const Bytes& data : {Bytes{}, Bytes{5, 1, 2}, Bytes{1, 1, 1}})
        EXPECT_FALSE(find_external_pub({Extension{kExternalPubExtension, data}})) << data.size();
}

TEST(Welcome, DecodersAreTotal) {
    const auto v = test::load_vectors("welcome.json").at(0);
    const Group group;
    const Joiner joiner;
    const WelcomeRecipient recipient{joiner.ref, joiner.init.public_key, Bytes(32, 1)};
    const Bytes group_info = encode_mls_message({group.info});
    const Bytes welcome = hex_field(v, "welcome");
    for (const Bytes* good : {&welcome, &group_info}) {
        // Tries each proper prefix, from no bytes to one short of the full message; none may
        // decode.
        for (std::size_t length = 0; length < good->size(); ++length)
            EXPECT_FALSE(decode_mls_message(ByteView(*good).first(length))) << "truncated to " << length;
        Bytes trailing = *good;
        trailing.push_back(0);
        EXPECT_FALSE(decode_mls_message(trailing));
    }
    Bytes other_suite = welcome;
    // Two bytes of version and two of wire format come first, so the cipher suite is at bytes 4
    // and 5, high byte first.
    other_suite[5] = 2;
    EXPECT_FALSE(decode_mls_message(other_suite)) << "cipher suite 2";

    GroupSecrets secrets;
    secrets.joiner_secret = Bytes(32, 1);
    secrets.path_secret = Bytes(32, 2);
    codec::Writer out;
    write_group_secrets(out, secrets);
    const Bytes encoded = out.take();
    // The full encoding must decode, so that the refusals below are due to the cut or the changed
    // byte.
    ASSERT_TRUE(codec::decode_all<GroupSecrets>(encoded, read_group_secrets));
    for (std::size_t length = 0; length < encoded.size(); ++length)
        EXPECT_FALSE(codec::decode_all<GroupSecrets>(ByteView(encoded).first(length), read_group_secrets));
    Bytes bad_presence = encoded;
    // Byte 0 is the length 32 and bytes 1 to 32 are the joiner secret, so byte 33 says whether a
    // path secret follows. Only 0 and 1 are valid there.
    bad_presence[33] = 2;
    EXPECT_FALSE(codec::decode_all<GroupSecrets>(bad_presence, read_group_secrets));
}

} // namespace
} // namespace tw::mls
