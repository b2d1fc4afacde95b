/*
 * Moves a Commit to and from its TLS wire form: a length-prefixed list of proposals, each led by a
 * tag byte, then an optional update path. The encode and decode functions wrap the stream
 * functions for a whole buffer.
 */
#include "mls/commit.h"

namespace tw::mls {

void write_commit(codec::Writer& out, const Commit& commit) {
    out.vector([&](codec::Writer& items) {
        for (const ProposalOrRef& item : commit.proposals) {
            if (const auto* proposal = std::get_if<Proposal>(&item)) {
                items.u8(static_cast<std::uint8_t>(ProposalOrRefType::proposal));
                write_proposal(items, *proposal);
            } else {
                items.u8(static_cast<std::uint8_t>(ProposalOrRefType::reference));
                items.opaque(std::get<ProposalRef>(item).value);
            }
        }
    });
    out.optional(commit.path.has_value(), [&](codec::Writer& w) { write_update_path(w, *commit.path); });
}

Result<Commit> read_commit(codec::Reader& in) {
    Commit commit;
    codec::Reader items = TW_TRY(in.vector());
    // `items` covers just the bytes inside the list's length prefix, so running empty ends the
    // list. A prefix of zero gives a commit with no proposals, which is accepted here.
    while (!items.empty()) {
        std::uint8_t type = TW_TRY(items.u8());
        if (type == static_cast<std::uint8_t>(ProposalOrRefType::proposal))
            commit.proposals.emplace_back(TW_TRY(read_proposal(items)));
        else if (type == static_cast<std::uint8_t>(ProposalOrRefType::reference))
            commit.proposals.emplace_back(ProposalRef{TW_TRY(items.opaque())});
        else
            return fail("unknown proposal-or-reference type");
    }
    // Reading goes back to `in`, which already stands behind the whole list.
    if (TW_TRY(in.presence()))
        commit.path = TW_TRY(read_update_path(in));
    return commit;
}

Bytes encode_commit(const Commit& commit) {
    codec::Writer out;
    write_commit(out, commit);
    return out.take();
}

Result<Commit> decode_commit(ByteView encoded) {
    return codec::decode_all<Commit>(encoded, [](codec::Reader& in) { return read_commit(in); });
}

} // namespace tw::mls
