/*
 * Encrypts signed content for the group in two layers and opens it again. protect_private seals
 * the content under a ratchet key first, then seals the sender's leaf index, generation and reuse
 * guard under a key derived from that ciphertext. unprotect_private goes the same way round from
 * the outside: the sender data comes first because it names the ratchet key the content needs. The
 * additional data of both layers is rebuilt from the message's clear fields, so the two sides must
 * encode them identically.
 */
#include "mls/private_message.h"

#include "crypto/primitives.h"
#include "mls/cipher_suite.h"

#include <algorithm>
#include <array>

namespace tw::mls {
namespace {

constexpr std::size_t kReuseGuardSize = 4;

struct SenderData {
    std::uint32_t leaf_index = 0;
    std::uint32_t generation = 0;
    std::array<std::uint8_t, kReuseGuardSize> reuse_guard{};
};

// A ciphertext shorter than kHashSize is used whole, so a 10-byte one gives a 10-byte sample and
// nothing is read past its end.
Bytes ciphertext_sample(ByteView ciphertext) {
    const std::size_t length = std::min(ciphertext.size(), crypto::kHashSize);
    return Bytes(ciphertext.begin(), ciphertext.begin() + static_cast<std::ptrdiff_t>(length));
}

// Covers less than content_aad: authenticated_data is bound to the content layer only.
Bytes sender_data_aad(ByteView group_id, std::uint64_t epoch, ContentType type) {
    codec::Writer out;
    out.opaque(group_id);
    out.u64(epoch);
    out.u8(static_cast<std::uint8_t>(type));
    return out.take();
}

Bytes content_aad(const PrivateMessage& message) {
    codec::Writer out;
    out.opaque(message.group_id);
    out.u64(message.epoch);
    out.u8(static_cast<std::uint8_t>(message.content_type));
    out.opaque(message.authenticated_data);
    return out.take();
}

// Proposals and commits share the handshake ratchet, so they use up generations of one sequence
// while application messages use another.
RatchetType ratchet_for(ContentType type) {
    return type == ContentType::application ? RatchetType::application : RatchetType::handshake;
}

// XORs the guard into the first four bytes and leaves the others alone: 0x0f with guard byte 0xf0
// becomes 0xff. XOR undoes itself, so sender and receiver both call this on the ratchet's nonce.
// The nonce must have at least kReuseGuardSize bytes.
Bytes guarded_nonce(ByteView nonce, const std::array<std::uint8_t, kReuseGuardSize>& guard) {
    Bytes out(nonce.begin(), nonce.end());
    for (std::size_t i = 0; i < kReuseGuardSize; ++i)
        out[i] ^= guard[i];
    return out;
}

Result<SenderData> read_sender_data(ByteView plaintext) {
    // The layout is 12 bytes, two u32 values and the four guard bytes, and must match what
    // protect_private writes into sender_plaintext.
    return codec::decode_all<SenderData>(plaintext, [](codec::Reader& in) -> Result<SenderData> {
        SenderData data;
        data.leaf_index = TW_TRY(in.u32());
        data.generation = TW_TRY(in.u32());
        Bytes guard = TW_TRY(in.raw(kReuseGuardSize));
        std::copy(guard.begin(), guard.end(), data.reuse_guard.begin());
        return data;
    });
}

} // namespace

void write_private_message(codec::Writer& out, const PrivateMessage& message) {
    out.opaque(message.group_id);
    out.u64(message.epoch);
    out.u8(static_cast<std::uint8_t>(message.content_type));
    out.opaque(message.authenticated_data);
    out.opaque(message.encrypted_sender_data);
    out.opaque(message.ciphertext);
}

// Parses only. Nothing here is authenticated until unprotect_private has opened both layers.
Result<PrivateMessage> read_private_message(codec::Reader& in) {
    PrivateMessage message;
    message.group_id = TW_TRY(in.opaque());
    message.epoch = TW_TRY(in.u64());
    message.content_type = TW_TRY(read_content_type(in));
    message.authenticated_data = TW_TRY(in.opaque());
    message.encrypted_sender_data = TW_TRY(in.opaque());
    message.ciphertext = TW_TRY(in.opaque());
    return message;
}

Result<Bytes> sender_data_key(ByteView sender_data_secret, ByteView ciphertext) {
    return expand_with_label(sender_data_secret, "key", ciphertext_sample(ciphertext), crypto::kAeadKeySize);
}

Result<Bytes> sender_data_nonce(ByteView sender_data_secret, ByteView ciphertext) {
    return expand_with_label(sender_data_secret, "nonce", ciphertext_sample(ciphertext),
                             crypto::kAeadNonceSize);
}

namespace {

// sender_data_key and sender_data_nonce together, from one key schedule of the secret.
struct SenderDataKey {
    Bytes key;
    Bytes nonce;
    // A declared destructor suppresses the implicit move operations, so passing this struct on
    // copies the buffers, and each copy wipes its own when it goes out of scope.
    ~SenderDataKey() {
        wipe(key);
        wipe(nonce);
    }
};

Result<SenderDataKey> sender_data_key_and_nonce(ByteView sender_data_secret, ByteView ciphertext) {
    const crypto::HkdfKey secret(sender_data_secret);
    const Bytes sample = ciphertext_sample(ciphertext);
    // If the second derivation fails, the early return destroys this object and so wipes the key
    // already made.
    SenderDataKey made;
    made.key = TW_TRY(expand_with_label(secret, "key", sample, crypto::kAeadKeySize));
    made.nonce = TW_TRY(expand_with_label(secret, "nonce", sample, crypto::kAeadNonceSize));
    return made;
}

} // namespace

Result<PrivateMessage> protect_private(const AuthenticatedContent& content, SecretTree& tree,
                                       ByteView sender_data_secret, std::size_t padding) {
    const FramedContent& framed = content.content;
    // The signature covers the wire format, so content signed for a public message would not
    // verify after being sent this way.
    if (content.wire_format != WireFormat::private_message)
        return fail("private message: content signed for another wire format");
    if (framed.sender.type != SenderType::member)
        return fail("private message: only members send encrypted messages");

    PrivateMessage message;
    message.group_id = framed.group_id;
    message.epoch = framed.epoch;
    message.content_type = framed.content_type;
    message.authenticated_data = framed.authenticated_data;

    codec::Writer plaintext;
    write_content_body(plaintext, framed.content_type, framed.body);
    write_auth_data(plaintext, framed.content_type, content.auth);
    // The padding carries no length. The receiver parses body and auth data, then takes whatever
    // is left as padding, so it must come last.
    plaintext.raw(Bytes(padding, 0));

    // The generation is known only once the key is drawn, and the receiver needs it to find the
    // same key, so it goes into the sender data.
    RatchetKey key = TW_TRY(tree.next_key(framed.sender.index, ratchet_for(framed.content_type)));
    SenderData sender_data{framed.sender.index, key.generation, {}};
    // A fresh guard for each message keeps nonces apart even if the same ratchet key and nonce
    // were drawn twice, for example after restoring old state.
    crypto::random_bytes(sender_data.reuse_guard);
    Bytes nonce = guarded_nonce(key.nonce, sender_data.reuse_guard);
    // content_aad reads the message's clear fields, so those must be set before this call.
    message.ciphertext =
        TW_TRY(crypto::aes128gcm_seal(key.key, nonce, content_aad(message), plaintext.bytes()));
    wipe(nonce);

    codec::Writer sender_plaintext;
    sender_plaintext.u32(sender_data.leaf_index);
    sender_plaintext.u32(sender_data.generation);
    sender_plaintext.raw(sender_data.reuse_guard);
    // The key depends on the finished ciphertext, so this step cannot move above the content
    // encryption.
    const SenderDataKey data_key = TW_TRY(sender_data_key_and_nonce(sender_data_secret, message.ciphertext));
    auto sealed = crypto::aes128gcm_seal(
        data_key.key, data_key.nonce, sender_data_aad(message.group_id, message.epoch, message.content_type),
        sender_plaintext.bytes());
    if (!sealed)
        return std::unexpected(sealed.error());
    message.encrypted_sender_data = std::move(*sealed);
    return message;
}

Result<AuthenticatedContent> unprotect_private(const PrivateMessage& message, SecretTree& tree,
                                               ByteView sender_data_secret) {
    const SenderDataKey data_key = TW_TRY(sender_data_key_and_nonce(sender_data_secret, message.ciphertext));
    auto sender_plaintext = crypto::aes128gcm_open(
        data_key.key, data_key.nonce, sender_data_aad(message.group_id, message.epoch, message.content_type),
        message.encrypted_sender_data);
    if (!sender_plaintext)
        return fail("private message: sender data does not decrypt");
    const SenderData sender_data = TW_TRY(read_sender_data(*sender_plaintext));

    // The content type in the clear picks the ratchet, and the decrypted sender data picks the
    // leaf and generation.
    RatchetKey key = TW_TRY(
        tree.key_for(sender_data.leaf_index, ratchet_for(message.content_type), sender_data.generation));
    Bytes nonce = guarded_nonce(key.nonce, sender_data.reuse_guard);
    auto plaintext = crypto::aes128gcm_open(key.key, nonce, content_aad(message), message.ciphertext);
    wipe(nonce);
    if (!plaintext)
        return fail("private message: content does not decrypt");

    AuthenticatedContent content;
    content.wire_format = WireFormat::private_message;
    FramedContent& framed = content.content;
    // The fields copied from the message were part of the additional data, so a changed value
    // would have made decryption fail.
    framed.group_id = message.group_id;
    framed.epoch = message.epoch;
    framed.sender = Sender{SenderType::member, sender_data.leaf_index};
    framed.authenticated_data = message.authenticated_data;
    framed.content_type = message.content_type;

    codec::Reader in(*plaintext);
    auto body = read_content_body(in, message.content_type);
    // The auth data follows the body in the same reader, so it is read only if the body parsed;
    // otherwise the body's error is carried over.
    auto auth = body ? read_auth_data(in, message.content_type) : std::unexpected(body.error());
    // Evaluated before the wipe, since it reads the plaintext buffer. The last in.remaining()
    // bytes are the padding: 100 bytes with 80 parsed leaves 20 to check, and no padding at all
    // passes.
    const bool zero_padding =
        auth && std::all_of(plaintext->end() - static_cast<std::ptrdiff_t>(in.remaining()), plaintext->end(),
                            [](std::uint8_t byte) { return byte == 0; });
    // Wiped ahead of the error returns so that malformed content is cleared too.
    wipe(*plaintext);
    if (!body || !auth)
        return fail("private message: malformed content");
    if (!zero_padding)
        return fail("private message: padding is not zero");
    framed.body = std::move(*body);
    content.auth = std::move(*auth);
    return content;
}

} // namespace tw::mls
