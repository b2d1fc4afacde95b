// PrivateMessage of RFC 9420 §6.3: content encrypted under the sender's ratchet key with a reuse guard,
// and sender data encrypted under a key drawn from the ciphertext.
#pragma once

#include "codec/tls.h"
#include "mls/framed_content.h"
#include "mls/secret_tree.h"
#include "util/bytes.h"
#include "util/result.h"

#include <cstddef>

namespace tw::mls {

struct PrivateMessage {
    Bytes group_id;
    std::uint64_t epoch = 0;
    ContentType content_type = ContentType::application;
    Bytes authenticated_data;
    Bytes encrypted_sender_data;
    Bytes ciphertext;
};

void write_private_message(codec::Writer& out, const PrivateMessage& message);
Result<PrivateMessage> read_private_message(codec::Reader& in);

// sender_data_key / sender_data_nonce of §6.3.2, from the first Nh bytes of the ciphertext.
Result<Bytes> sender_data_key(ByteView sender_data_secret, ByteView ciphertext);
Result<Bytes> sender_data_nonce(ByteView sender_data_secret, ByteView ciphertext);

// Encrypts signed content (wire format private_message) of a member sender with the next key of its
// ratchet, padded with `padding` zero bytes.
Result<PrivateMessage> protect_private(const AuthenticatedContent& content, SecretTree& tree,
                                       ByteView sender_data_secret, std::size_t padding = 0);
// Decrypts sender data and content; the key used is deleted from the tree. The caller verifies the
// signature with the sender's key (verify_framed_content).
Result<AuthenticatedContent> unprotect_private(const PrivateMessage& message, SecretTree& tree,
                                               ByteView sender_data_secret);

} // namespace tw::mls
