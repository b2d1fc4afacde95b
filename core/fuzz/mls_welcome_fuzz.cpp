// libFuzzer target: the decoders of what a Welcome carries (Welcome, GroupSecrets, GroupInfo and its
// external_pub extension) must be total, and what they accept must encode back to the same bytes.
#include "mls/welcome.h"
#include "round_trip.h"

using namespace tw;
using fuzz::round_trip_codec;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const ByteView input(data, size);
    round_trip_codec<mls::Welcome>(input, mls::read_welcome, mls::write_welcome);
    round_trip_codec<mls::GroupSecrets>(input, mls::read_group_secrets, mls::write_group_secrets);
    round_trip_codec<mls::GroupInfo>(input, mls::read_group_info, mls::write_group_info);
    if (auto info = codec::decode_all<mls::GroupInfo>(input, mls::read_group_info))
        (void)mls::find_external_pub(info->extensions);
    return 0;
}
