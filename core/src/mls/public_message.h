// PublicMessage of RFC 9420 §6.2: signed content in the clear, with a membership tag for member senders.
#pragma once

#include "codec/tls.h"
#include "mls/framed_content.h"
#include "util/bytes.h"
#include "util/result.h"

namespace tw::mls {

struct PublicMessage {
    FramedContent content;
    FramedContentAuthData auth;
    Bytes membership_tag; // member senders only
};

void write_public_message(codec::Writer& out, const PublicMessage& message);
Result<PublicMessage> read_public_message(codec::Reader& in);

// Wraps signed content (wire format public_message); member senders get the membership tag
// MAC(membership_key, AuthenticatedContentTBM). Application data is refused: it travels encrypted only.
Result<PublicMessage> protect_public(const AuthenticatedContent& content, ByteView membership_key,
                                     ByteView group_context);
// Checks the membership tag of a member sender and returns the content; the caller verifies the
// signature with the sender's key (verify_framed_content).
Result<AuthenticatedContent> unprotect_public(const PublicMessage& message, ByteView membership_key,
                                              ByteView group_context);

} // namespace tw::mls
