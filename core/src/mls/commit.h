// Commit (RFC 9420 §12.4): proposals by value or by reference, and an optional UpdatePath.
#pragma once

#include "codec/tls.h"
#include "mls/proposal.h"
#include "mls/update_path.h"
#include "util/bytes.h"
#include "util/result.h"

#include <optional>
#include <variant>
#include <vector>

namespace tw::mls {

// Tag byte in front of each list entry. The values are part of the wire format, so they cannot be
// renumbered.
enum class ProposalOrRefType : std::uint8_t { proposal = 1, reference = 2 };

struct ProposalRef {
    Bytes value;
};

using ProposalOrRef = std::variant<Proposal, ProposalRef>;

// The order of `proposals` matters: Group applies removes and adds in the order they are listed,
// and that decides which leaf an added member gets.
struct Commit {
    std::vector<ProposalOrRef> proposals;
    std::optional<UpdatePath> path;
};

void write_commit(codec::Writer& out, const Commit& commit);
Result<Commit> read_commit(codec::Reader& in);
Bytes encode_commit(const Commit& commit);
Result<Commit> decode_commit(ByteView encoded);

} // namespace tw::mls
