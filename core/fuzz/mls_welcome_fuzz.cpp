// libFuzzer target: the decoders of what a Welcome carries (Welcome, GroupSecrets, GroupInfo and its
// external_pub extension) must be total, and what they accept must encode back to the same bytes.
#include "mls/welcome.h"

#include <cstdlib>

using namespace tw;

namespace {

template <class T, class Read, class Write> void round_trip(ByteView input, Read&& read, Write&& write) {
    auto value = codec::decode_all<T>(input, read);
    if (!value)
        return;
    codec::Writer out;
    write(out, *value);
    if (out.bytes() != Bytes(input.begin(), input.end()))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const ByteView input(data, size);
    round_trip<mls::Welcome>(input, mls::read_welcome, mls::write_welcome);
    round_trip<mls::GroupSecrets>(input, mls::read_group_secrets, mls::write_group_secrets);
    round_trip<mls::GroupInfo>(input, mls::read_group_info, mls::write_group_info);
    if (auto info = codec::decode_all<mls::GroupInfo>(input, mls::read_group_info))
        (void)mls::find_external_pub(info->extensions);
    return 0;
}
