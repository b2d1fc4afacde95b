/*
 * Encodes and decodes proposals as a two-byte type followed by the body of that type. Writing
 * derives the type from the variant's active alternative, while reading switches on the number. A
 * new proposal kind therefore needs an enum value, a variant alternative in the matching place, a
 * visitor case and a reader case. encode_proposal and decode_proposal wrap the same pair for
 * standalone byte strings.
 */
#include "mls/proposal.h"

#include "mls/cipher_suite.h"

namespace tw::mls {
namespace {

// Joins several lambdas into one callable for std::visit. Without a generic fallback, an
// alternative that no lambda accepts is a compile error.
template <class... F> struct Overload : F... { using F::operator()...; };
template <class... F> Overload(F...) -> Overload<F...>;

} // namespace

ProposalType proposal_type(const Proposal& proposal) {
    // Relies on the variant listing its alternatives in enum order without gaps, counting from 1:
    // RemoveProposal has index 2 and gives remove = 3. Reordering the variant would change the
    // bytes written.
    return static_cast<ProposalType>(proposal.index() + 1);
}

void write_proposal(codec::Writer& out, const Proposal& proposal) {
    out.u16(static_cast<std::uint16_t>(proposal_type(proposal)));
    std::visit(Overload{
                   [&](const AddProposal& p) { write_key_package(out, p.key_package); },
                   [&](const UpdateProposal& p) { write_leaf_node(out, p.leaf_node); },
                   [&](const RemoveProposal& p) { out.u32(p.removed); },
                   [&](const PreSharedKeyProposal& p) { write_psk_id(out, p.psk); },
                   [&](const ReInitProposal& p) {
                       out.opaque(p.group_id);
                       out.u16(p.version);
                       out.u16(p.cipher_suite);
                       write_extensions(out, p.extensions);
                   },
                   [&](const ExternalInitProposal& p) { out.opaque(p.kem_output); },
                   [&](const GroupContextExtensionsProposal& p) { write_extensions(out, p.extensions); },
               },
               proposal);
}

Result<Proposal> read_proposal(codec::Reader& in) {
    std::uint16_t type = TW_TRY(in.u16());
    // The enum has a fixed underlying type, so casting any 16-bit value is well defined. A number
    // with no case, such as 9, falls out of the switch to the error below.
    switch (static_cast<ProposalType>(type)) {
    case ProposalType::add:
        return Proposal{AddProposal{TW_TRY(read_key_package(in))}};
    case ProposalType::update:
        return Proposal{UpdateProposal{TW_TRY(read_leaf_node(in))}};
    case ProposalType::remove:
        // The leaf index is taken as read; whether that leaf exists depends on a tree this
        // function does not have.
        return Proposal{RemoveProposal{TW_TRY(in.u32())}};
    case ProposalType::psk:
        return Proposal{PreSharedKeyProposal{TW_TRY(read_psk_id(in))}};
    case ProposalType::reinit: {
        // Filled field by field because the reads must happen in the order write_proposal wrote
        // them.
        ReInitProposal p;
        p.group_id = TW_TRY(in.opaque());
        p.version = TW_TRY(in.u16());
        p.cipher_suite = TW_TRY(in.u16());
        p.extensions = TW_TRY(read_extensions(in));
        return Proposal{std::move(p)};
    }
    case ProposalType::external_init:
        return Proposal{ExternalInitProposal{TW_TRY(in.opaque())}};
    case ProposalType::group_context_extensions:
        return Proposal{GroupContextExtensionsProposal{TW_TRY(read_extensions(in))}};
    }
    return fail("unknown proposal type");
}

Bytes encode_proposal(const Proposal& proposal) {
    codec::Writer out;
    write_proposal(out, proposal);
    return out.take();
}

Result<Proposal> decode_proposal(ByteView encoded) {
    return codec::decode_all<Proposal>(encoded, [](codec::Reader& in) { return read_proposal(in); });
}

Bytes proposal_ref(ByteView authenticated_content) {
    // The label separates these hashes from references made over other kinds of data.
    return ref_hash("MLS 1.0 Proposal Reference", authenticated_content);
}

} // namespace tw::mls
