// PublicMessage and PrivateMessage protection, and the MLSMessage codec (message-protection.json).
#include "crypto/primitives.h"
#include "mls/group_context.h"
#include "mls/mls_message.h"
#include "mls_vector_support.h"

#include <gtest/gtest.h>

namespace tw::mls {
namespace {

using test::hex_field;

// Protects and opens messages with the keys of one vector group, in three ways: vector messages
// must open, messages made here must open again after a trip over the wire, and changed ones must
// be refused. Opening takes two steps that the caller has to do in order: unprotect_public or
// unprotect_private recovers the content under the group's secrets, then verify_framed_content
// checks the sender's signature. Private messages also need a SecretTree, which changes with use,
// so the tests ask the fixture for new ones.
struct Fixture {
    // Must stay the first member: the others are initialised from it in declaration order.
    nlohmann::json v = test::load_vectors("message-protection.json").at(0);
    // These bytes are part of what a member's signature and the membership tag cover, so both
    // sides of a test have to pass the same context.
    Bytes context = [this] {
        GroupContext c;
        c.group_id = hex_field(v, "group_id");
        c.epoch = v.at("epoch").get<std::uint64_t>();
        c.tree_hash = hex_field(v, "tree_hash");
        c.confirmed_transcript_hash = hex_field(v, "confirmed_transcript_hash");
        return encode_group_context(c);
    }();
    Bytes membership_key = hex_field(v, "membership_key");
    Bytes sender_data_secret = hex_field(v, "sender_data_secret");
    Bytes signature_priv = hex_field(v, "signature_priv");
    Bytes signature_pub = hex_field(v, "signature_pub");

    // Builds a new tree of two leaves on each call. Opening a message uses up its key, so a shared
    // tree would make one case depend on those before it.
    SecretTree tree() const {
        return std::move(SecretTree::create(hex_field(v, "encryption_secret"), 2).value());
    }

    FramedContent content(ContentType type, const char* body) const {
        FramedContent c;
        c.group_id = hex_field(v, "group_id");
        c.epoch = v.at("epoch").get<std::uint64_t>();
        // The vectors' sender is the member at leaf 1, and the leaf is part of the signed content.
        c.sender = Sender{SenderType::member, 1};
        c.content_type = type;
        c.body = hex_field(v, body);
        return c;
    }

    Result<AuthenticatedContent> sign(WireFormat format, ContentType type, const char* body) const {
        AuthenticatedContent signed_content = TW_TRY(
            sign_framed_content(format, content(type, body), {signature_priv, signature_pub}, context));
        // A commit must carry a confirmation tag, and the signature does not cover it, so it can
        // be set after signing. Nothing at this layer checks it against a key schedule, so any 32
        // bytes will do.
        if (type == ContentType::commit)
            signed_content.auth.confirmation_tag = Bytes(32, 0xc7);
        return signed_content;
    }
};

// Decodes the wire bytes and insists on one kind of message; a valid message of another kind gives
// an error instead of an exception from std::get.
template <class T> Result<T> decode_as(ByteView bytes) {
    MlsMessage message = TW_TRY(decode_mls_message(bytes));
    if (!std::holds_alternative<T>(message.body))
        return fail("wrong kind");
    return std::get<T>(std::move(message.body));
}

struct Kind {
    const char* name;
    ContentType type;
};
// The name is also the JSON key of the plain body, and with _pub or _priv added the key of the
// protected message. Application data is missing from this list because it may not travel as a
// PublicMessage.
const Kind kHandshakeKinds[] = {{"proposal", ContentType::proposal}, {"commit", ContentType::commit}};
const Kind kAllKinds[] = {{"proposal", ContentType::proposal},
                          {"commit", ContentType::commit},
                          {"application", ContentType::application}};

TEST(MessageProtection, PublicVectorsVerify) {
    const Fixture f;
    for (const Kind& kind : kHandshakeKinds) {
        SCOPED_TRACE(kind.name);
        const Bytes wire = hex_field(f.v, (std::string(kind.name) + "_pub").c_str());
        auto message = decode_as<PublicMessage>(wire);
        ASSERT_TRUE(message) << message.error().message;
        // Encoding again must give the vector's own bytes, so nothing was lost or rewritten in
        // decoding.
        EXPECT_EQ(encode_mls_message({*message}), wire);
        // Checks the membership tag only, which proves that the sender belongs to the group but
        // not which member it is; the signature check below settles that.
        auto content = unprotect_public(*message, f.membership_key, f.context);
        ASSERT_TRUE(content) << content.error().message;
        EXPECT_TRUE(verify_framed_content(*content, f.signature_pub, f.context));
        EXPECT_EQ(content->content.content_type, kind.type);
        EXPECT_EQ(content->content.body, hex_field(f.v, kind.name));
    }
}

TEST(MessageProtection, PrivateVectorsDecrypt) {
    const Fixture f;
    for (const Kind& kind : kAllKinds) {
        SCOPED_TRACE(kind.name);
        const Bytes wire = hex_field(f.v, (std::string(kind.name) + "_priv").c_str());
        auto message = decode_as<PrivateMessage>(wire);
        ASSERT_TRUE(message) << message.error().message;
        EXPECT_EQ(encode_mls_message({*message}), wire);
        SecretTree tree = f.tree();
        // The sender data is opened first. It names the leaf and the generation, and with these
        // the tree yields the key for the content itself.
        auto content = unprotect_private(*message, tree, f.sender_data_secret);
        ASSERT_TRUE(content) << content.error().message;
        EXPECT_TRUE(verify_framed_content(*content, f.signature_pub, f.context));
        // The leaf is not visible in a PrivateMessage, so the value 1 can only have come out of
        // the encrypted sender data.
        EXPECT_EQ(content->content.sender.index, 1u);
        EXPECT_EQ(content->content.body, hex_field(f.v, kind.name));
    }
}

TEST(MessageProtection, OwnPublicMessagesVerify) {
    const Fixture f;
    for (const Kind& kind : kHandshakeKinds) {
        SCOPED_TRACE(kind.name);
        auto signed_content = f.sign(WireFormat::public_message, kind.type, kind.name);
        ASSERT_TRUE(signed_content);
        auto message = protect_public(*signed_content, f.membership_key, f.context);
        ASSERT_TRUE(message);
        // The message goes through the codec before it is opened, so a field that protection sets
        // but the encoder leaves out would be noticed.
        auto received = decode_as<PublicMessage>(encode_mls_message({*message}));
        ASSERT_TRUE(received);
        auto content = unprotect_public(*received, f.membership_key, f.context);
        ASSERT_TRUE(content);
        EXPECT_TRUE(verify_framed_content(*content, f.signature_pub, f.context));
        EXPECT_EQ(content->content.body, hex_field(f.v, kind.name));
        // The tag travels beside the content and has to arrive unchanged, for the group state to
        // check later.
        EXPECT_EQ(content->auth.confirmation_tag, signed_content->auth.confirmation_tag);
    }
    // Signing application data for this wire format works; it is protect_public that has to refuse
    // it.
    auto application = f.sign(WireFormat::public_message, ContentType::application, "application");
    ASSERT_TRUE(application);
    EXPECT_FALSE(protect_public(*application, f.membership_key, f.context))
        << "application data sent in the clear";
}

TEST(MessageProtection, OwnPrivateMessagesDecrypt) {
    const Fixture f;
    for (const Kind& kind : kAllKinds) {
        // Zero is the edge case in which the plaintext ends right after the authentication data.
        for (std::size_t padding : {0u, 32u}) {
            SCOPED_TRACE(std::string(kind.name) + " padding " + std::to_string(padding));
            auto signed_content = f.sign(WireFormat::private_message, kind.type, kind.name);
            ASSERT_TRUE(signed_content);
            // Sender and receiver each get a tree of their own, as in real use. With a single
            // tree, making the message would already have used up the key needed to open it.
            SecretTree sender = f.tree(), receiver = f.tree();
            auto message = protect_private(*signed_content, sender, f.sender_data_secret, padding);
            ASSERT_TRUE(message);
            auto received = decode_as<PrivateMessage>(encode_mls_message({*message}));
            ASSERT_TRUE(received);
            auto content = unprotect_private(*received, receiver, f.sender_data_secret);
            ASSERT_TRUE(content) << content.error().message;
            EXPECT_TRUE(verify_framed_content(*content, f.signature_pub, f.context));
            EXPECT_EQ(content->content.body, hex_field(f.v, kind.name));
            // The signature travels inside the ciphertext, so it too is recovered only by
            // decryption.
            EXPECT_EQ(content->auth.signature, signed_content->auth.signature);
        }
    }
}

TEST(MessageProtection, RefusesTamperedPublicMessages) {
    const Fixture f;
    const PublicMessage good = decode_as<PublicMessage>(hex_field(f.v, "commit_pub")).value();
    struct Case {
        const char* name;
        // The lambdas below capture nothing, so they convert to a plain function pointer.
        void (*tamper)(PublicMessage&);
    };
    // The membership tag covers the framed content and the authentication data, so each of these
    // changes breaks it, even the one to the confirmation tag, which the signature does not cover.
    const Case cases[] = {
        {"membership tag", [](PublicMessage& m) { m.membership_tag[0] ^= 1; }},
        {"epoch", [](PublicMessage& m) { ++m.content.epoch; }},
        {"authenticated data", [](PublicMessage& m) { m.content.authenticated_data.push_back(1); }},
        {"sender", [](PublicMessage& m) { m.content.sender.index = 0; }},
        {"confirmation tag", [](PublicMessage& m) { m.auth.confirmation_tag[0] ^= 1; }},
    };
    for (const Case& c : cases) {
        // Each case changes its own copy, so exactly one thing is wrong with the message.
        PublicMessage message = good;
        c.tamper(message);
        EXPECT_FALSE(unprotect_public(message, f.membership_key, f.context)) << c.name;
    }
    EXPECT_FALSE(unprotect_public(good, Bytes(32, 0), f.context)) << "wrong membership key";

    // From here on the membership tag is good and the signature check stands alone: with another
    // key, another context and a changed signature.
    AuthenticatedContent content = unprotect_public(good, f.membership_key, f.context).value();
    EXPECT_FALSE(verify_framed_content(content, Bytes(32, 1), f.context)) << "wrong signature key";
    Bytes other_context = f.context;
    // One bit of the context is enough, since the signature covers it although it is not sent
    // along.
    other_context.back() ^= 1;
    EXPECT_FALSE(verify_framed_content(content, f.signature_pub, other_context)) << "other group context";
    // Comes last because it changes the content that the two checks above still need intact.
    content.auth.signature[5] ^= 1;
    EXPECT_FALSE(verify_framed_content(content, f.signature_pub, f.context)) << "signature";
}

TEST(MessageProtection, RefusesTamperedReplayedOrForeignPrivateMessages) {
    const Fixture f;
    const PrivateMessage good = decode_as<PrivateMessage>(hex_field(f.v, "application_priv")).value();
    struct Case {
        const char* name;
        void (*tamper)(PrivateMessage&);
    };
    // The epoch, group id, content type and authenticated data are sent in the clear but bound to
    // the encryption as associated data, so a change to them fails like a change to the
    // ciphertext.
    const Case cases[] = {
        {"ciphertext", [](PrivateMessage& m) { m.ciphertext.back() ^= 1; }},
        {"sender data", [](PrivateMessage& m) { m.encrypted_sender_data[0] ^= 1; }},
        {"authenticated data", [](PrivateMessage& m) { m.authenticated_data.push_back(0); }},
        {"epoch", [](PrivateMessage& m) { ++m.epoch; }},
        {"group id", [](PrivateMessage& m) { m.group_id[0] ^= 1; }},
        {"content type", [](PrivateMessage& m) { m.content_type = ContentType::proposal; }},
    };
    for (const Case& c : cases) {
        PrivateMessage message = good;
        c.tamper(message);
        // A new tree for each case, so a refusal cannot be blamed on a key that an earlier case
        // used up.
        SecretTree tree = f.tree();
        EXPECT_FALSE(unprotect_private(message, tree, f.sender_data_secret)) << c.name;
    }
    SecretTree tree = f.tree();
    // This and the next two calls share one tree on purpose, and their order matters. The failed
    // attempt must leave the message key in place, or the genuine opening after it would fail;
    // that opening then uses the key up, so the third call is refused.
    EXPECT_FALSE(unprotect_private(good, tree, Bytes(32, 0))) << "wrong sender data secret";
    ASSERT_TRUE(unprotect_private(good, tree, f.sender_data_secret));
    EXPECT_FALSE(unprotect_private(good, tree, f.sender_data_secret)) << "replay";

    // The sender data still opens here, as its secret is unchanged, but the content key comes from
    // a different tree.
    SecretTree other = std::move(SecretTree::create(Bytes(32, 3), 2).value());
    EXPECT_FALSE(unprotect_private(good, other, f.sender_data_secret)) << "other epoch's tree";
}

TEST(MessageProtection, NonMembersSendOnlyWhatTheyMay) {
    const Fixture f;
    struct Case {
        SenderType sender;
        ContentType type;
        const char* body;
        bool accepted;
    };
    // Of the senders outside the group, only a joining committer may send a commit, and it may
    // send nothing else; the other two may send proposals only.
    const Case cases[] = {
        {SenderType::new_member_commit, ContentType::commit, "commit", true},
        {SenderType::new_member_commit, ContentType::proposal, "proposal", false},
        {SenderType::new_member_proposal, ContentType::proposal, "proposal", true},
        {SenderType::new_member_proposal, ContentType::commit, "commit", false},
        {SenderType::external, ContentType::proposal, "proposal", true},
        {SenderType::external, ContentType::commit, "commit", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.sender)) + " sends " + c.body);
        FramedContent content = f.content(c.type, c.body);
        // Replaces the member sender before signing, since the sender is part of the signed
        // content.
        content.sender = Sender{c.sender, 0};
        AuthenticatedContent signed_content =
            sign_framed_content(WireFormat::public_message, content, {f.signature_priv, f.signature_pub},
                                f.context)
                .value();
        if (c.type == ContentType::commit)
            signed_content.auth.confirmation_tag = Bytes(32, 1);
        // The sending side has to apply the same rule as the receiving side, so a forbidden
        // message is not even built.
        EXPECT_EQ(protect_public(signed_content, f.membership_key, f.context).has_value(), c.accepted);

        // Put together by hand because protect_public refuses half of the cases, and the receiver
        // must be shown those as well. The last field, the membership tag, is left empty.
        const PublicMessage message{signed_content.content, signed_content.auth, {}};
        auto received = decode_as<PublicMessage>(encode_mls_message({message}));
        ASSERT_TRUE(received) << "no membership tag travels for non-members";
        // No membership tag came with the message, so the key passed here has nothing to check;
        // the outcome depends on the sender type and content type alone.
        auto unprotected = unprotect_public(*received, Bytes(32, 0), f.context);
        EXPECT_EQ(unprotected.has_value(), c.accepted);
        // The signature is the only proof a message from outside the group carries, so it is
        // checked wherever the message was accepted.
        if (unprotected)
            EXPECT_TRUE(verify_framed_content(*unprotected, f.signature_pub, f.context));
    }
}

TEST(MessageProtection, RefusesNonZeroPadding) {
    const Fixture f;
    const AuthenticatedContent signed_content =
        f.sign(WireFormat::private_message, ContentType::application, "application").value();
    // Builds the message by hand, as a sender with padding 00 01 would.
    for (const Bytes& padding : {Bytes{0, 0}, Bytes{0, 1}}) {
        // Both rounds start from new trees, so they use the same key and generation and differ
        // only in the padding.
        SecretTree sender = f.tree(), receiver = f.tree();
        RatchetKey key = sender.next_key(1, RatchetType::application).value();
        // The order is fixed: body, authentication data, then padding up to the end of the
        // plaintext. The receiver finds the padding as whatever is left over.
        codec::Writer plaintext;
        write_content_body(plaintext, ContentType::application, signed_content.content.body);
        write_auth_data(plaintext, ContentType::application, signed_content.auth);
        plaintext.raw(padding);
        PrivateMessage message;
        message.group_id = signed_content.content.group_id;
        message.epoch = signed_content.content.epoch;
        message.content_type = ContentType::application;
        // Must match byte for byte what unprotect_private builds from the message: group id,
        // epoch, content type (1 is application) and the authenticated data, empty here.
        codec::Writer aad;
        aad.opaque(message.group_id);
        aad.u64(message.epoch);
        aad.u8(1);
        aad.opaque({});
        message.ciphertext =
            crypto::aes128gcm_seal(key.key, key.nonce, aad.bytes(), plaintext.bytes()).value();
        // The sender data holds the leaf index, the generation and a four-byte reuse guard. Its
        // associated data is like the one above but without the authenticated data.
        codec::Writer sender_data, sender_aad;
        sender_data.u32(1);
        sender_data.u32(key.generation);
        // The guard is XORed into the first four bytes of the nonce. With zeros the nonce stays as
        // it is, which is why key.nonce could be used directly for the ciphertext above.
        sender_data.raw(Bytes(4, 0));
        sender_aad.opaque(message.group_id);
        sender_aad.u64(message.epoch);
        sender_aad.u8(1);
        // Has to come after the ciphertext is sealed, because key and nonce for the sender data
        // are derived from the ciphertext.
        message.encrypted_sender_data =
            crypto::aes128gcm_seal(sender_data_key(f.sender_data_secret, message.ciphertext).value(),
                                   sender_data_nonce(f.sender_data_secret, message.ciphertext).value(),
                                   sender_aad.bytes(), sender_data.bytes())
                .value();
        // The round with 00 00 must succeed. It shows that the message built by hand is otherwise
        // correct, so the refusal of 00 01 is due to the padding alone.
        EXPECT_EQ(unprotect_private(message, receiver, f.sender_data_secret).has_value(), padding[1] == 0)
            << "padding ending in " << int(padding[1]);
    }
}

TEST(MessageProtection, MessageDecoderIsTotal) {
    const Fixture f;
    for (const char* name :
         {"proposal_pub", "commit_pub", "proposal_priv", "commit_priv", "application_priv"}) {
        SCOPED_TRACE(name);
        const Bytes good = hex_field(f.v, name);
        // Tries each proper prefix, the empty one included, so no field may be read past the end
        // or silently taken as empty.
        for (std::size_t length = 0; length < good.size(); ++length)
            EXPECT_FALSE(decode_mls_message(ByteView(good).first(length))) << "truncated to " << length;
        Bytes trailing = good, version = good, format = good;
        trailing.push_back(0);
        // Bytes 0 and 1 are the protocol version and bytes 2 and 3 the wire format, both high byte
        // first. The changes turn version 1 into 2 and the format into 6, one past the last one
        // defined.
        version[1] = 2;
        format[3] = 6;
        EXPECT_FALSE(decode_mls_message(trailing)) << "trailing byte";
        EXPECT_FALSE(decode_mls_message(version)) << "unknown version";
        EXPECT_FALSE(decode_mls_message(format)) << "unknown wire format";
    }
}

} // namespace
} // namespace tw::mls
