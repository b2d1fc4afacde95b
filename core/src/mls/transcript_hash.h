// The confirmed and interim transcript hashes of RFC 9420 §8.2.
#pragma once

#include "mls/framed_content.h"
#include "util/bytes.h"

namespace tw::mls {

struct TranscriptHashes {
    Bytes confirmed;
    Bytes interim;
};

// confirmed = Hash(interim_before || wire_format || FramedContent || signature<V>).
Bytes confirmed_transcript_hash(ByteView interim_before, const AuthenticatedContent& commit);
// interim = Hash(confirmed || confirmation_tag<V>).
Bytes interim_transcript_hash(ByteView confirmed, ByteView confirmation_tag);
// Both hashes after a commit whose confirmation tag is set.
TranscriptHashes update_transcript_hashes(ByteView interim_before, const AuthenticatedContent& commit);

} // namespace tw::mls
