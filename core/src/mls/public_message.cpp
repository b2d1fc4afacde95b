/*
 * Frames signed content that travels unencrypted and proves that member senders belong to the
 * group. protect_public checks what the sender may send and adds a tag keyed with the membership
 * key. unprotect_public repeats those checks and recomputes the tag, because read_public_message
 * only parses. For other senders there is no tag on the wire and none is checked.
 */
#include "mls/public_message.h"

#include "crypto/primitives.h"

namespace tw::mls {
namespace {

// The tag covers the signed bytes, including the group context, followed by the auth data.
// Changing the signature, or using another group context, therefore gives a different tag.
Bytes membership_tag(const FramedContent& content, const FramedContentAuthData& auth, ByteView membership_key,
                     ByteView group_context) {
    codec::Writer tbm;
    tbm.raw(framed_content_tbs(WireFormat::public_message, content, group_context));
    write_auth_data(tbm, content.content_type, auth);
    return crypto::hmac_sha256(membership_key, tbm.bytes());
}

// Non-members send proposals only, except a joiner's own external commit.
bool sender_may_send(SenderType sender, ContentType type) {
    switch (sender) {
    case SenderType::member:
        return true;
    case SenderType::external:
    case SenderType::new_member_proposal:
        return type == ContentType::proposal;
    case SenderType::new_member_commit:
        return type == ContentType::commit;
    }
    // Reached only by a value outside the enumerators, which is refused.
    return false;
}

} // namespace

void write_public_message(codec::Writer& out, const PublicMessage& message) {
    write_framed_content(out, message.content);
    write_auth_data(out, message.content.content_type, message.auth);
    // Whether a tag follows depends on the sender type alone, which the reader has already parsed
    // by then. Both functions must use the same condition or the bytes after the auth data would
    // be misread.
    if (message.content.sender.type == SenderType::member)
        out.opaque(message.membership_tag);
}

Result<PublicMessage> read_public_message(codec::Reader& in) {
    PublicMessage message;
    message.content = TW_TRY(read_framed_content(in));
    message.auth = TW_TRY(read_auth_data(in, message.content.content_type));
    if (message.content.sender.type == SenderType::member)
        message.membership_tag = TW_TRY(in.opaque());
    return message;
}

Result<PublicMessage> protect_public(const AuthenticatedContent& content, ByteView membership_key,
                                     ByteView group_context) {
    // The wire format is part of the signed bytes, so relabelling content here would leave a
    // signature that does not verify.
    if (content.wire_format != WireFormat::public_message)
        return fail("public message: content signed for another wire format");
    if (content.content.content_type == ContentType::application)
        return fail("public message: application data must be encrypted");
    if (!sender_may_send(content.content.sender.type, content.content.content_type))
        return fail("public message: sender may not send this content");
    // The tag starts empty and stays so for senders that are not members.
    PublicMessage message{content.content, content.auth, {}};
    if (content.content.sender.type == SenderType::member)
        message.membership_tag = membership_tag(content.content, content.auth, membership_key, group_context);
    return message;
}

Result<AuthenticatedContent> unprotect_public(const PublicMessage& message, ByteView membership_key,
                                              ByteView group_context) {
    // A decoded message can carry any content type and sender, so the rules applied when sending
    // are enforced again before any tag is computed.
    if (message.content.content_type == ContentType::application)
        return fail("public message: application data must be encrypted");
    if (!sender_may_send(message.content.sender.type, message.content.content_type))
        return fail("public message: sender may not send this content");
    if (message.content.sender.type == SenderType::member) {
        const Bytes expected = membership_tag(message.content, message.auth, membership_key, group_context);
        // Compared in constant time so that timing does not show how many leading bytes of a
        // guessed tag were right.
        if (!equal_constant_time(expected, message.membership_tag))
            return fail("public message: membership tag does not verify");
    }
    // The wire format is set here because PublicMessage does not store it, and the caller's
    // signature check needs it.
    return AuthenticatedContent{WireFormat::public_message, message.content, message.auth};
}

} // namespace tw::mls
