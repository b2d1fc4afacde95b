// Round trips of the interoperability messages whose types the foundation layer decodes.
#include "mls/key_package.h"
#include "mls/leaf_node.h"
#include "mls/mls_message.h"
#include "mls/welcome.h"
#include "vector_data.h"

#include <gtest/gtest.h>

namespace tw::mls {
namespace {

constexpr std::uint16_t kWireFormatKeyPackage = 5;

// The MLSMessage header of a key package: version mls10, wire format mls_key_package.
Result<KeyPackage> read_key_package_message(codec::Reader& in) {
    std::uint16_t version = TW_TRY(in.u16());
    std::uint16_t wire_format = TW_TRY(in.u16());
    if (version != kProtocolVersion || wire_format != kWireFormatKeyPackage)
        return fail("not a key package message");
    return read_key_package(in);
}

template <class T, class Read, class Write>
void expect_round_trip(const Bytes& encoded, Read read, Write write, const std::string& what) {
    auto decoded = codec::decode_all<T>(encoded, read);
    ASSERT_TRUE(decoded) << what << ": " << decoded.error().message;
    codec::Writer out;
    write(out, *decoded);
    EXPECT_EQ(out.bytes(), encoded) << what;
}

TEST(MessageVectors, KeyPackagesAndLeafNodesRoundTrip) {
    auto messages = vectors::load("messages.json");
    ASSERT_FALSE(messages.empty());
    for (std::size_t i = 0; i < messages.size(); ++i) {
        const auto& m = messages[i];
        const std::string at = " #" + std::to_string(i);
        expect_round_trip<KeyPackage>(
            vectors::hex_field(m, "mls_key_package"), read_key_package_message,
            [](codec::Writer& out, const KeyPackage& kp) {
                out.u16(kProtocolVersion);
                out.u16(kWireFormatKeyPackage);
                write_key_package(out, kp);
            },
            "mls_key_package" + at);
        // Add { KeyPackage key_package } and Update { LeafNode leaf_node }.
        expect_round_trip<KeyPackage>(vectors::hex_field(m, "add_proposal"), read_key_package,
                                      write_key_package, "add_proposal" + at);
        expect_round_trip<LeafNode>(vectors::hex_field(m, "update_proposal"), read_leaf_node, write_leaf_node,
                                    "update_proposal" + at);
    }
}

std::uint16_t u16_at(const Bytes& bytes, std::size_t offset) {
    return static_cast<std::uint16_t>((bytes.at(offset) << 8) | bytes.at(offset + 1));
}

// The MLSMessage-wrapped messages and GroupSecrets, through the protocol layer's codecs. The vectors
// hold Welcome and GroupInfo messages of cipher suites 1 to 3; the core knows suite 1 and refuses
// the others.
TEST(MessageVectors, WrappedMessagesAndGroupSecretsRoundTrip) {
    struct Kind {
        const char* field;
        std::size_t suite_offset; // 0: the message carries no cipher suite of its own
    };
    // After the MLSMessage header (version, wire format): Welcome starts with its cipher suite,
    // GroupInfo with its GroupContext (version, cipher suite).
    const Kind kinds[] = {{"mls_welcome", 4},
                          {"mls_group_info", 6},
                          {"mls_key_package", 0},
                          {"public_message_application", 0},
                          {"public_message_proposal", 0},
                          {"public_message_commit", 0},
                          {"private_message", 0}};
    auto messages = vectors::load("messages.json");
    for (std::size_t i = 0; i < messages.size(); ++i) {
        const auto& m = messages[i];
        for (const Kind& kind : kinds) {
            Bytes encoded = vectors::hex_field(m, kind.field);
            auto decoded = decode_mls_message(encoded);
            const std::string at = std::string(kind.field) + " #" + std::to_string(i);
            if (kind.suite_offset != 0 && u16_at(encoded, kind.suite_offset) != kCipherSuite) {
                EXPECT_FALSE(decoded) << at << ": another cipher suite";
                continue;
            }
            ASSERT_TRUE(decoded) << at << ": " << decoded.error().message;
            EXPECT_EQ(encode_mls_message(*decoded), encoded) << at;
        }
        expect_round_trip<GroupSecrets>(vectors::hex_field(m, "group_secrets"), read_group_secrets,
                                        write_group_secrets, "group_secrets #" + std::to_string(i));
    }
}

TEST(MessageVectors, EveryTruncationOrExtensionOfAKeyPackageIsRefused) {
    Bytes encoded = vectors::hex_field(vectors::load("messages.json")[0], "add_proposal");
    ASSERT_TRUE(decode_key_package(encoded));
    for (std::size_t length = 0; length < encoded.size(); ++length)
        EXPECT_FALSE(decode_key_package(ByteView(encoded).first(length)))
            << "prefix of " << length << " bytes";
    Bytes extended = encoded;
    extended.push_back(0);
    EXPECT_FALSE(decode_key_package(extended));
}

} // namespace
} // namespace tw::mls
