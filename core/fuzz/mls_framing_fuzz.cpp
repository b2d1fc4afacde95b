// libFuzzer target: the MLSMessage decoder and the framing decoders behind it must be total, and what
// they accept must encode back to the same bytes. The input is also sealed as the plaintext of a
// PrivateMessage, so the content parser that runs after decryption sees arbitrary member-chosen bytes.
#include "crypto/primitives.h"
#include "mls/mls_message.h"
#include "mls/secret_tree.h"
#include "round_trip.h"

using namespace tw;

namespace {

// A PrivateMessage from leaf 0 whose ciphertext seals `plaintext` as it stands.
mls::PrivateMessage seal_as_content(mls::ContentType type, ByteView plaintext, ByteView encryption_secret,
                                    ByteView sender_data_secret) {
    mls::SecretTree sender = std::move(mls::SecretTree::create(encryption_secret, 2).value());
    const auto ratchet =
        type == mls::ContentType::application ? mls::RatchetType::application : mls::RatchetType::handshake;
    mls::RatchetKey key = sender.next_key(0, ratchet).value();
    mls::PrivateMessage message;
    message.group_id = {1};
    message.epoch = 1;
    message.content_type = type;
    codec::Writer aad;
    aad.opaque(message.group_id);
    aad.u64(message.epoch);
    aad.u8(static_cast<std::uint8_t>(message.content_type));
    codec::Writer sender_aad = aad;
    aad.opaque(message.authenticated_data);
    message.ciphertext = crypto::aes128gcm_seal(key.key, key.nonce, aad.bytes(), plaintext).value();
    codec::Writer sender_data;
    sender_data.u32(0);
    sender_data.u32(key.generation);
    sender_data.raw(Bytes(4, 0));
    message.encrypted_sender_data =
        crypto::aes128gcm_seal(mls::sender_data_key(sender_data_secret, message.ciphertext).value(),
                               mls::sender_data_nonce(sender_data_secret, message.ciphertext).value(),
                               sender_aad.bytes(), sender_data.bytes())
            .value();
    return message;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const ByteView input(data, size);

    fuzz::round_trip(input, mls::decode_mls_message, mls::encode_mls_message);
    fuzz::round_trip_codec<mls::AuthenticatedContent>(input, mls::read_authenticated_content,
                                                      mls::write_authenticated_content);

    auto tree = codec::decode_all<mls::SecretTree>(
        input, [](codec::Reader& in) { return mls::SecretTree::read(in); });
    if (tree) {
        codec::Writer tree_out;
        tree->write(tree_out);
        fuzz::require_same(tree_out.bytes(), input);
        (void)tree->key_for(0, mls::RatchetType::application, 3);
    }

    if (input.empty())
        return 0;
    const auto type = static_cast<mls::ContentType>(1 + input[0] % 3);
    const Bytes encryption_secret(32, 0x11), sender_data_secret(32, 0x22);
    mls::SecretTree receiver = std::move(mls::SecretTree::create(encryption_secret, 2).value());
    (void)mls::unprotect_private(
        seal_as_content(type, input.subspan(1), encryption_secret, sender_data_secret), receiver,
        sender_data_secret);
    return 0;
}
