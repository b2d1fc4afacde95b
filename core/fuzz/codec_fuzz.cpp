// The decoders on arbitrary bytes: each either refuses or decodes a value that encodes back to
// exactly the input (the encoding is canonical).
#include "mls/credential.h"
#include "mls/key_package.h"
#include "mls/leaf_node.h"
#include "round_trip.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tw::mls;
    using tw::fuzz::round_trip;
    tw::ByteView input(data, size);
    round_trip(input, decode_key_package, encode_key_package);
    round_trip(input, decode_leaf_node, encode_leaf_node);
    round_trip(input, decode_credential, encode_credential);
    return 0;
}
