// The check every decoder target makes: a value a decoder accepts encodes back to exactly its input
// (the encoding is canonical). A mismatch stops the run.
#pragma once

#include "codec/tls.h"
#include "util/bytes.h"

#include <algorithm>
#include <cstdlib>

namespace tw::fuzz {

inline void require_same(ByteView encoded, ByteView input) {
    if (!std::equal(encoded.begin(), encoded.end(), input.begin(), input.end()))
        std::abort();
}

// `decode` takes the whole input and `encode` gives the bytes of a value.
template <class Decode, class Encode> void round_trip(ByteView input, Decode&& decode, Encode&& encode) {
    if (auto value = decode(input))
        require_same(encode(*value), input);
}

// `read` from a codec::Reader, which must use every byte, and `write` to a codec::Writer.
template <class T, class Read, class Write>
void round_trip_codec(ByteView input, Read&& read, Write&& write) {
    auto value = codec::decode_all<T>(input, read);
    if (!value)
        return;
    codec::Writer out;
    write(out, *value);
    require_same(out.bytes(), input);
}

} // namespace tw::fuzz
