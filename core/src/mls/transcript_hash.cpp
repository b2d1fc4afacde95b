#include "mls/transcript_hash.h"

#include "crypto/primitives.h"

namespace tw::mls {

Bytes confirmed_transcript_hash(ByteView interim_before, const AuthenticatedContent& commit) {
    codec::Writer input;
    input.raw(interim_before);
    input.u16(static_cast<std::uint16_t>(commit.wire_format));
    write_framed_content(input, commit.content);
    input.opaque(commit.auth.signature);
    return crypto::sha256(input.bytes());
}

Bytes interim_transcript_hash(ByteView confirmed, ByteView confirmation_tag) {
    codec::Writer input;
    input.raw(confirmed);
    input.opaque(confirmation_tag);
    return crypto::sha256(input.bytes());
}

TranscriptHashes update_transcript_hashes(ByteView interim_before, const AuthenticatedContent& commit) {
    Bytes confirmed = confirmed_transcript_hash(interim_before, commit);
    Bytes interim = interim_transcript_hash(confirmed, commit.auth.confirmation_tag);
    return {std::move(confirmed), std::move(interim)};
}

} // namespace tw::mls
