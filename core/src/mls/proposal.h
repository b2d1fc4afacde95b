// Proposals (RFC 9420 §12.1). All types decode; groups of this system act on Add, Remove and
// ExternalInit only and refuse commits carrying the others.
#pragma once

#include "codec/tls.h"
#include "mls/extensions.h"
#include "mls/key_package.h"
#include "mls/leaf_node.h"
#include "mls/psk.h"
#include "util/bytes.h"
#include "util/result.h"

#include <cstdint>
#include <variant>
#include <vector>

namespace tw::mls {

enum class ProposalType : std::uint16_t {
    add = 1,
    update = 2,
    remove = 3,
    psk = 4,
    reinit = 5,
    external_init = 6,
    group_context_extensions = 7,
};

struct AddProposal {
    KeyPackage key_package;
};
struct UpdateProposal {
    LeafNode leaf_node;
};
struct RemoveProposal {
    std::uint32_t removed = 0; // leaf index
};
struct PreSharedKeyProposal {
    PreSharedKeyId psk;
};
struct ReInitProposal {
    Bytes group_id;
    std::uint16_t version = 0;
    std::uint16_t cipher_suite = 0;
    std::vector<Extension> extensions;
};
struct ExternalInitProposal {
    Bytes kem_output;
};
struct GroupContextExtensionsProposal {
    std::vector<Extension> extensions;
};

using Proposal = std::variant<AddProposal, UpdateProposal, RemoveProposal, PreSharedKeyProposal,
                              ReInitProposal, ExternalInitProposal, GroupContextExtensionsProposal>;

ProposalType proposal_type(const Proposal& proposal);

void write_proposal(codec::Writer& out, const Proposal& proposal);
Result<Proposal> read_proposal(codec::Reader& in);
Bytes encode_proposal(const Proposal& proposal);
Result<Proposal> decode_proposal(ByteView encoded);

// ProposalRef = RefHash("MLS 1.0 Proposal Reference", AuthenticatedContent) of the encoded
// AuthenticatedContent that carried the proposal.
Bytes proposal_ref(ByteView authenticated_content);

} // namespace tw::mls
