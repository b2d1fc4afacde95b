// The decoders on arbitrary bytes: each either refuses or decodes a value that encodes back to
// exactly the input (the encoding is canonical).
#include "mls/credential.h"
#include "mls/key_package.h"
#include "mls/leaf_node.h"

#include <cstdlib>

namespace {

template <class Decode, class Encode>
void check_round_trip(tw::ByteView input, Decode decode, Encode encode) {
    auto decoded = decode(input);
    if (!decoded)
        return;
    tw::Bytes encoded = encode(*decoded);
    if (!std::equal(encoded.begin(), encoded.end(), input.begin(), input.end()))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tw::mls;
    tw::ByteView input(data, size);
    check_round_trip(input, decode_key_package, encode_key_package);
    check_round_trip(input, decode_leaf_node, encode_leaf_node);
    check_round_trip(input, decode_credential, encode_credential);
    return 0;
}
