// libFuzzer target: the decoders of the ratchet tree, proposals and commits must be total, what they
// accept must encode back to the same bytes, and a decoded tree must survive hashing and validation.
#include "mls/commit.h"
#include "mls/ratchet_tree.h"
#include "mls/tree_hash.h"
#include "mls/tree_validation.h"

#include <cstdlib>

using namespace tw;

namespace {

template <class T, class Decode, class Encode>
void round_trip(ByteView input, Decode&& decode, Encode&& encode) {
    auto value = decode(input);
    if (!value)
        return;
    if (encode(*value) != Bytes(input.begin(), input.end()))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const ByteView input(data, size);
    round_trip<mls::Proposal>(input, mls::decode_proposal, mls::encode_proposal);
    round_trip<mls::Commit>(input, mls::decode_commit, mls::encode_commit);
    if (auto tree = mls::RatchetTree::decode(input)) {
        if (tree->encode() != Bytes(input.begin(), input.end()))
            std::abort();
        (void)mls::root_tree_hash(*tree);
        (void)mls::validate_tree(*tree, input);
        for (std::uint32_t leaf = 0; leaf < tree->leaf_count(); ++leaf)
            (void)tree->filtered_direct_path(leaf);
    }
    return 0;
}
