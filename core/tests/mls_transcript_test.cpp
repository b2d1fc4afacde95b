// Confirmed and interim transcript hashes (transcript-hashes.json).
#include "mls/key_schedule.h"
#include "mls/transcript_hash.h"
#include "mls_vector_support.h"

#include <gtest/gtest.h>

namespace tw::mls {
namespace {

using test::hex_field;

// Decodes an authenticated commit and checks how it feeds the two running transcript hashes. The
// confirmed hash is computed from the previous interim hash and the commit, and the interim hash
// then adds the confirmation tag. The tests compare both with vectors, change one field at a time
// to see which hash reacts, and cut or alter the encoding to see it refused. This helper takes the
// whole input as one value, so leftover bytes are an error.
Result<AuthenticatedContent> decode_content(ByteView bytes) {
    return codec::decode_all<AuthenticatedContent>(bytes, read_authenticated_content);
}

TEST(TranscriptHash, MatchesVectors) {
    const auto vectors = test::load_vectors("transcript-hashes.json");
    ASSERT_FALSE(vectors.empty());
    for (const auto& v : vectors) {
        const Bytes encoded = hex_field(v, "authenticated_content");
        auto commit = decode_content(encoded);
        ASSERT_TRUE(commit) << commit.error().message;
        // Stops here for any other content, since the confirmation tag used below belongs to
        // commits.
        ASSERT_EQ(commit->content.content_type, ContentType::commit);

        codec::Writer again;
        // Signatures and hashes are computed over encoded bytes, so the encoder must reproduce the
        // input exactly and not just an equivalent value.
        write_authenticated_content(again, *commit);
        EXPECT_EQ(again.bytes(), encoded);

        const Bytes confirmed = hex_field(v, "confirmed_transcript_hash_after");
        // The tag is checked against the hash after the commit, taken from the vector, so this
        // result does not depend on the hash computation tested below.
        EXPECT_TRUE(verify_confirmation_tag(hex_field(v, "confirmation_key"), confirmed,
                                            commit->auth.confirmation_tag));

        const TranscriptHashes hashes =
            update_transcript_hashes(hex_field(v, "interim_transcript_hash_before"), *commit);
        EXPECT_EQ(hashes.confirmed, confirmed);
        EXPECT_EQ(hashes.interim, hex_field(v, "interim_transcript_hash_after"));
    }
}

TEST(TranscriptHash, CoversWireFormatContentAndSignature) {
    const auto v = test::load_vectors("transcript-hashes.json").at(0);
    const AuthenticatedContent commit = decode_content(hex_field(v, "authenticated_content")).value();
    const Bytes before = hex_field(v, "interim_transcript_hash_before");
    const Bytes confirmed = confirmed_transcript_hash(before, commit);

    // Each variant is a copy with a single change, so a differing hash can be put down to that
    // field. The format is switched to whichever of the two the vector does not use.
    AuthenticatedContent other_format = commit;
    other_format.wire_format = commit.wire_format == WireFormat::public_message ? WireFormat::private_message
                                                                                : WireFormat::public_message;
    AuthenticatedContent other_signature = commit;
    other_signature.auth.signature[0] ^= 1;
    AuthenticatedContent other_epoch = commit;
    ++other_epoch.content.epoch;
    AuthenticatedContent other_tag = commit;
    other_tag.auth.confirmation_tag[0] ^= 1;

    EXPECT_NE(confirmed_transcript_hash(before, other_format), confirmed);
    EXPECT_NE(confirmed_transcript_hash(before, other_signature), confirmed);
    EXPECT_NE(confirmed_transcript_hash(before, other_epoch), confirmed);
    // The confirmation tag enters the interim hash only.
    EXPECT_EQ(confirmed_transcript_hash(before, other_tag), confirmed);
    // The confirmed hashes were just shown to be equal for these two commits, so the difference in
    // the interim hash comes from the tag alone.
    EXPECT_NE(update_transcript_hashes(before, other_tag).interim,
              update_transcript_hashes(before, commit).interim);
}

TEST(TranscriptHash, AuthenticatedContentDecoderIsTotal) {
    const auto v = test::load_vectors("transcript-hashes.json").at(0);
    const Bytes good = hex_field(v, "authenticated_content");
    for (std::size_t length = 0; length < good.size(); ++length)
        EXPECT_FALSE(decode_content(ByteView(good).first(length))) << "truncated to " << length;
    Bytes trailing = good;
    trailing.push_back(0);
    EXPECT_FALSE(decode_content(trailing));
    Bytes welcome_format = good;
    // The wire format is a two-byte number at the start, and byte 1 is its low half. The value 3
    // marks a Welcome, which carries no authenticated content.
    welcome_format[1] = 3;
    EXPECT_FALSE(decode_content(welcome_format));
}

} // namespace
} // namespace tw::mls
