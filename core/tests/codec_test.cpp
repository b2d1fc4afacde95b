/*
 * Checks the codec's Reader and Writer against exact byte strings, mostly from tables of cases.
 * Valid encodings are compared in both directions where the test covers both, while malformed ones
 * must come back as a failed result. Values are dereferenced after an assertion where a failure
 * would otherwise hide which case broke.
 */
#include "codec/tls.h"
#include "vector_data.h"

#include <gtest/gtest.h>

namespace tw::codec {
namespace {

struct VarintCase {
    std::uint64_t value;
    Bytes encoding;
};

TEST(Varint, EncodesInTheShortestFormAndReadsBack) {
    // The top two bits of the first byte select a width of one, two or four bytes, leaving 6, 14
    // or 30 bits for the value. The cases sit on both sides of each step: 63 fits one byte, while
    // 64 becomes 0x40 0x40.
    const VarintCase cases[] = {
        {0, {0x00}},
        {37, {0x25}},
        {63, {0x3f}},
        {64, {0x40, 0x40}},
        {15293, {0x7b, 0xbd}},
        {16383, {0x7f, 0xff}},
        {16384, {0x80, 0x00, 0x40, 0x00}},
        {494878333, {0x9d, 0x7f, 0x3e, 0x7d}},
        {kMaxVarint, {0xbf, 0xff, 0xff, 0xff}},
    };
    for (const VarintCase& c : cases) {
        Writer out;
        out.varint(c.value);
        EXPECT_EQ(out.bytes(), c.encoding) << c.value;
        Reader in(c.encoding);
        auto read = in.varint();
        ASSERT_TRUE(read) << c.value;
        EXPECT_EQ(*read, c.value);
        EXPECT_TRUE(in.empty());
    }
}

TEST(Varint, VectorHeadersGiveTheirLengths) {
    auto vectors = vectors::load("deserialization.json");
    // Without this check an empty file would let the loop pass having tested nothing.
    ASSERT_TRUE(vectors.is_array() && !vectors.empty());
    for (const auto& vector : vectors) {
        Bytes header = vectors::hex_field(vector, "vlbytes_header");
        auto length = vector.at("length").get<std::uint64_t>();
        Reader in(header);
        auto read = in.varint();
        ASSERT_TRUE(read) << vector.dump();
        EXPECT_EQ(*read, length);
        EXPECT_TRUE(in.empty());
        Writer out;
        out.varint(length);
        // Writing the length again must give the same header, which also shows that the header was
        // in its shortest form.
        EXPECT_EQ(out.bytes(), header);
    }
}

struct MalformedCase {
    const char* name;
    Bytes input;
};

TEST(Reader, RejectsMalformedVarints) {
    // The overlong cases hold readable values in too wide a form: 0x40 0x25 is 37, which fits one
    // byte, and 0x80 0x00 0x3f 0xff is 16383, which fits two.
    const MalformedCase cases[] = {
        {"empty", {}},
        {"reserved prefix", {0xc0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01}},
        {"two bytes for a one-byte value", {0x40, 0x25}},
        {"four bytes for a two-byte value", {0x80, 0x00, 0x3f, 0xff}},
        {"truncated two-byte form", {0x40}},
        {"truncated four-byte form", {0x80, 0x01, 0x00}},
    };
    for (const MalformedCase& c : cases) {
        Reader in(c.input);
        EXPECT_FALSE(in.varint()) << c.name;
    }
}

TEST(Reader, OpaqueAndVectorStayInsideTheirLength) {
    const MalformedCase cases[] = {
        {"length beyond the input", {0x05, 0x01, 0x02}},
        {"length prefix missing", {}},
        {"non-minimal length", {0x40, 0x01, 0xaa}},
    };
    for (const MalformedCase& c : cases) {
        // Each method gets its own Reader so that both start at the first byte.
        Reader opaque_in(c.input);
        EXPECT_FALSE(opaque_in.opaque()) << c.name;
        Reader vector_in(c.input);
        EXPECT_FALSE(vector_in.vector()) << c.name;
    }

    // The prefix 2 covers 0x00 0x07. The 0x09 lies outside the vector, so the inner reader must
    // not reach it and the outer one must continue there.
    const Bytes nested = {0x02, 0x00, 0x07, 0x09};
    Reader in(nested);
    auto inner = in.vector();
    ASSERT_TRUE(inner);
    EXPECT_EQ(*inner->u16(), 0x0007);
    EXPECT_FALSE(inner->u8()) << "reading past the vector's end must fail";
    EXPECT_EQ(*in.u8(), 0x09);
}

TEST(Reader, FixedWidthIntegersAreBigEndianAndBounded) {
    const Bytes input = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08,
                         0x09, 0x0a, 0x0b, 0x0c, 0x0d, 0x0e, 0x0f};
    Reader in(input);
    EXPECT_EQ(*in.u8(), 0x01);
    EXPECT_EQ(*in.u16(), 0x0203);
    EXPECT_EQ(*in.u32(), 0x04050607u);
    EXPECT_EQ(*in.u64(), 0x08090a0b0c0d0e0full);
    // The reads above took 1 + 2 + 4 + 8 = 15 bytes, the whole input.
    EXPECT_FALSE(in.u8());

    Writer out;
    out.u8(0x01);
    out.u16(0x0203);
    out.u32(0x04050607u);
    out.u64(0x08090a0b0c0d0e0full);
    EXPECT_EQ(out.bytes(), input);
}

TEST(Reader, PresenceByteIsZeroOrOne) {
    // An expected nullopt marks a byte that must be refused.
    const std::pair<std::uint8_t, std::optional<bool>> cases[] = {
        {0, false}, {1, true}, {2, std::nullopt}, {0xff, std::nullopt}};
    for (auto [byte, expected] : cases) {
        const Bytes input = {byte};
        Reader in(input);
        auto present = in.presence();
        EXPECT_EQ(present.has_value(), expected.has_value()) << int(byte);
        if (present && expected)
            EXPECT_EQ(*present, *expected);
    }
}

TEST(Codec, DecodeAllRefusesTrailingBytes) {
    auto read_u16 = [](Reader& in) { return in.u16(); };
    const Bytes exact = {0x12, 0x34};
    const Bytes longer = {0x12, 0x34, 0x00};
    EXPECT_EQ(*decode_all<std::uint16_t>(exact, read_u16), 0x1234);
    // Reading the u16 alone would succeed here; it is the leftover 0x00 that makes decode_all
    // fail.
    EXPECT_FALSE(decode_all<std::uint16_t>(longer, read_u16));
}

TEST(Writer, WritesNestedVectorsAndOptionals) {
    Writer out;
    out.vector([](Writer& items) {
        items.opaque(as_bytes("ab"));
        items.optional(false, [](Writer&) {});
        items.optional(true, [](Writer& value) { value.u16(0x0102); });
    });
    // The body is 3 bytes for the opaque, 1 for the absent optional and 3 for the present one,
    // hence the prefix 7.
    EXPECT_EQ(out.bytes(), (Bytes{0x07, 0x02, 'a', 'b', 0x00, 0x01, 0x01, 0x02}));

    Writer long_opaque;
    long_opaque.opaque(Bytes(300, 0xaa));
    EXPECT_EQ(long_opaque.bytes().size(), 302u);
    // 300 is 0x012c, so the two-byte form gives 0x40 | 0x01 = 0x41 and then 0x2c, and the total is
    // 2 + 300 = 302 bytes.
    EXPECT_EQ(long_opaque.bytes()[0], 0x41);
    EXPECT_EQ(long_opaque.bytes()[1], 0x2c);
}

} // namespace
} // namespace tw::codec
