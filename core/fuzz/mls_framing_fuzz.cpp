// libFuzzer target: the MLSMessage decoder and the framing decoders behind it must be total, and what
// they accept must encode back to the same bytes.
#include "mls/mls_message.h"
#include "mls/secret_tree.h"

#include <cstdlib>

using namespace tw;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const ByteView input(data, size);

    if (auto message = mls::decode_mls_message(input);
        message && mls::encode_mls_message(*message) != Bytes(input.begin(), input.end()))
        std::abort();

    auto content = codec::decode_all<mls::AuthenticatedContent>(input, mls::read_authenticated_content);
    if (content) {
        codec::Writer out;
        mls::write_authenticated_content(out, *content);
        if (out.bytes() != Bytes(input.begin(), input.end()))
            std::abort();
    }

    auto tree = codec::decode_all<mls::SecretTree>(
        input, [](codec::Reader& in) { return mls::SecretTree::read(in); });
    if (tree) {
        codec::Writer out;
        tree->write(out);
        if (out.bytes() != Bytes(input.begin(), input.end()))
            std::abort();
        (void)tree->key_for(0, mls::RatchetType::application, 3);
    }
    return 0;
}
