// PSK identifiers and the PSK secret (psk_secret.json).
#include "mls/key_schedule.h"
#include "mls/psk.h"
#include "mls_vector_support.h"

#include <gtest/gtest.h>

namespace tw::mls {
namespace {

using test::hex_field;

// Checks the two halves of PSK handling: deriving one secret from a list of keys, and encoding the
// identifiers that name those keys. Derivation is compared with recorded vectors and with the
// fixed result for an empty list. The codec tests write an identifier, read it back field by
// field, then corrupt or shorten a valid encoding and expect the reader to refuse it.
TEST(PskSecret, MatchesVectors) {
    const auto vectors = test::load_vectors("psk_secret.json");
    ASSERT_FALSE(vectors.empty());
    for (const auto& v : vectors) {
        // Kept in vector order, because MLS chains the secret through the list and mixes in each
        // position, so reordering the same keys gives another result.
        std::vector<PskInput> psks;
        for (const auto& psk : v.at("psks")) {
            PskInput input;
            input.id.type = PskType::external;
            input.id.psk_id = hex_field(psk, "psk_id");
            input.id.psk_nonce = hex_field(psk, "psk_nonce");
            input.psk = hex_field(psk, "psk");
            psks.push_back(std::move(input));
        }
        SCOPED_TRACE(std::to_string(psks.size()) + " psks");
        auto secret = derive_psk_secret(psks);
        ASSERT_TRUE(secret);
        EXPECT_EQ(*secret, hex_field(v, "psk_secret"));
    }
}

TEST(PskSecret, NoPsksGiveTheZeroSecret) {
    auto secret = derive_psk_secret({});
    ASSERT_TRUE(secret);
    EXPECT_EQ(*secret, zero_secret());
}

// Fills the fields that belong to a resumption identifier. The epoch uses all eight bytes, so a
// codec that cut it to 32 bits would fail the round trip.
PreSharedKeyId resumption_id() {
    PreSharedKeyId id;
    id.type = PskType::resumption;
    id.usage = ResumptionPskUsage::branch;
    id.psk_group_id = {9, 9};
    id.psk_epoch = 0x0102030405060708;
    id.psk_nonce = Bytes(32, 4);
    return id;
}

TEST(PskId, RoundTripsBothKinds) {
    PreSharedKeyId external;
    external.psk_id = {1, 2, 3};
    external.psk_nonce = Bytes(32, 5);
    // All fields are compared for both kinds. Those left unset on the external identifier are
    // expected to come back with their default values.
    for (const PreSharedKeyId& id : {external, resumption_id()}) {
        codec::Writer out;
        write_psk_id(out, id);
        auto back = codec::decode_all<PreSharedKeyId>(out.bytes(), read_psk_id);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->type, id.type);
        EXPECT_EQ(back->psk_id, id.psk_id);
        EXPECT_EQ(back->usage, id.usage);
        EXPECT_EQ(back->psk_group_id, id.psk_group_id);
        EXPECT_EQ(back->psk_epoch, id.psk_epoch);
        EXPECT_EQ(back->psk_nonce, id.psk_nonce);
    }
}

TEST(PskId, RefusesMalformedEncodings) {
    codec::Writer out;
    write_psk_id(out, resumption_id());
    const Bytes good = out.take();
    struct Case {
        const char* name;
        Bytes input;
    };
    // The edits rely on the layout of a resumption identifier: the type is byte 0 and the usage is
    // byte 1. Each copy changes one byte, so its refusal can be tied to that field.
    Bytes unknown_type = good, zero_usage = good, unknown_usage = good;
    unknown_type[0] = 3;
    zero_usage[1] = 0;
    unknown_usage[1] = 4;
    std::vector<Case> cases = {{"unknown psk type", unknown_type},
                               {"usage 0", zero_usage},
                               {"usage 4", unknown_usage},
                               {"empty", {}}};
    // Tries each proper prefix, from one byte up to one short of the full length; length zero is
    // the "empty" entry above.
    for (std::size_t length = 1; length < good.size(); ++length)
        cases.push_back(
            {"truncated", Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(length))});
    for (const Case& c : cases)
        EXPECT_FALSE(codec::decode_all<PreSharedKeyId>(c.input, read_psk_id))
            << c.name << " " << c.input.size();
}

} // namespace
} // namespace tw::mls
