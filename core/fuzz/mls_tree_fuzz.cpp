// libFuzzer target: the decoders of the ratchet tree, proposals and commits must be total, what they
// accept must encode back to the same bytes, and a decoded tree must survive hashing and validation.
#include "mls/commit.h"
#include "mls/ratchet_tree.h"
#include "mls/tree_hash.h"
#include "mls/tree_validation.h"
#include "round_trip.h"

using namespace tw;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const ByteView input(data, size);
    fuzz::round_trip(input, mls::decode_proposal, mls::encode_proposal);
    fuzz::round_trip(input, mls::decode_commit, mls::encode_commit);
    if (auto tree = mls::RatchetTree::decode(input)) {
        fuzz::require_same(tree->encode(), input);
        (void)mls::root_tree_hash(*tree);
        (void)mls::validate_tree(*tree, input);
        for (std::uint32_t leaf = 0; leaf < tree->leaf_count(); ++leaf)
            (void)tree->filtered_direct_path(leaf);
    }
    return 0;
}
