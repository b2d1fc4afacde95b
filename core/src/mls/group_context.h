// GroupContext of RFC 9420 §8.1: the summary of a group's state that every epoch's secrets are bound to.
#pragma once

#include "codec/tls.h"
#include "mls/cipher_suite.h"
#include "mls/extensions.h"
#include "util/bytes.h"
#include "util/result.h"

#include <cstdint>
#include <vector>

namespace tw::mls {

struct GroupContext {
    std::uint16_t version = kProtocolVersion;
    std::uint16_t cipher_suite = kCipherSuite;
    Bytes group_id;
    std::uint64_t epoch = 0;
    Bytes tree_hash;
    Bytes confirmed_transcript_hash;
    std::vector<Extension> extensions;
};

void write_group_context(codec::Writer& out, const GroupContext& context);
// Refuses a version other than mls10 and a cipher suite other than this system's.
Result<GroupContext> read_group_context(codec::Reader& in);
Bytes encode_group_context(const GroupContext& context);

} // namespace tw::mls
