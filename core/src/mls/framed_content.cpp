/*
 * Encodes, decodes, signs and verifies the content frame that carries application data, proposals
 * and commits. The signed bytes are built by framed_content_tbs for both signing and verifying, so
 * the two sides agree as long as they pass the same wire format, content and group context. The
 * content type steers the rest of the layout: how the body is delimited, and whether a
 * confirmation tag follows the signature.
 */
#include "mls/framed_content.h"

#include "mls/cipher_suite.h"
#include "mls/commit.h"
#include "mls/proposal.h"

namespace tw::mls {
namespace {

constexpr std::string_view kSignatureLabel = "FramedContentTBS";

// Decides whether the signature also covers the group context. Changing this set changes the
// signed bytes and breaks signatures exchanged with other clients.
bool has_group_context(const Sender& sender) {
    return sender.type == SenderType::member || sender.type == SenderType::new_member_commit;
}

// The bytes a reader consumed while `read` parsed one value.
template <class F> Result<Bytes> read_encoded(codec::Reader& in, F&& read) {
    // Parsing runs on a copy of the reader, so `in` stays at the start of the value. If 100 bytes
    // remain before and 60 after, the value took 40, and raw(40) returns exactly those and moves
    // `in` past them. The original bytes are kept instead of a re-encoding, so signatures and
    // hashes cover what was received.
    codec::Reader probe = in;
    auto value = read(probe);
    if (!value)
        return std::unexpected(value.error());
    return in.raw(in.remaining() - probe.remaining());
}

} // namespace

void write_sender(codec::Writer& out, const Sender& sender) {
    out.u8(static_cast<std::uint8_t>(sender.type));
    // Only these two sender types have an index on the wire. For the others the reader leaves it
    // at 0.
    if (sender.type == SenderType::member || sender.type == SenderType::external)
        out.u32(sender.index);
}

Result<Sender> read_sender(codec::Reader& in) {
    const std::uint8_t type = TW_TRY(in.u8());
    // The check comes before the cast, so that no Sender is made with a value outside the enum.
    if (type < 1 || type > 4)
        return fail("framed content: unknown sender type");
    Sender sender{static_cast<SenderType>(type), 0};
    if (sender.type == SenderType::member || sender.type == SenderType::external)
        sender.index = TW_TRY(in.u32());
    return sender;
}

// A Proposal or Commit body is already a complete encoding and marks its own end, so it goes out
// without a length. Application data has no structure of its own and needs the prefix.
void write_content_body(codec::Writer& out, ContentType type, ByteView body) {
    if (type == ContentType::application)
        out.opaque(body);
    else
        out.raw(body);
}

Result<Bytes> read_content_body(codec::Reader& in, ContentType type) {
    switch (type) {
    case ContentType::application:
        return in.opaque();
    case ContentType::proposal:
        return read_encoded(in, [](codec::Reader& r) { return read_proposal(r); });
    case ContentType::commit:
        return read_encoded(in, [](codec::Reader& r) { return read_commit(r); });
    }
    return fail("framed content: unknown content type");
}

Result<ContentType> read_content_type(codec::Reader& in) {
    const std::uint8_t type = TW_TRY(in.u8());
    if (type < 1 || type > 3)
        return fail("unknown content type");
    return static_cast<ContentType>(type);
}

void write_framed_content(codec::Writer& out, const FramedContent& content) {
    out.opaque(content.group_id);
    out.u64(content.epoch);
    write_sender(out, content.sender);
    out.opaque(content.authenticated_data);
    out.u8(static_cast<std::uint8_t>(content.content_type));
    write_content_body(out, content.content_type, content.body);
}

Result<FramedContent> read_framed_content(codec::Reader& in) {
    FramedContent content;
    content.group_id = TW_TRY(in.opaque());
    content.epoch = TW_TRY(in.u64());
    content.sender = TW_TRY(read_sender(in));
    content.authenticated_data = TW_TRY(in.opaque());
    content.content_type = TW_TRY(read_content_type(in));
    content.body = TW_TRY(read_content_body(in, content.content_type));
    return content;
}

void write_auth_data(codec::Writer& out, ContentType type, const FramedContentAuthData& auth) {
    out.opaque(auth.signature);
    // The tag is present or absent by content type alone, with no marker on the wire, so writer
    // and reader must be given the same type.
    if (type == ContentType::commit)
        out.opaque(auth.confirmation_tag);
}

Result<FramedContentAuthData> read_auth_data(codec::Reader& in, ContentType type) {
    FramedContentAuthData auth;
    auth.signature = TW_TRY(in.opaque());
    if (type == ContentType::commit)
        auth.confirmation_tag = TW_TRY(in.opaque());
    return auth;
}

void write_authenticated_content(codec::Writer& out, const AuthenticatedContent& content) {
    out.u16(static_cast<std::uint16_t>(content.wire_format));
    write_framed_content(out, content.content);
    write_auth_data(out, content.content.content_type, content.auth);
}

Result<AuthenticatedContent> read_authenticated_content(codec::Reader& in) {
    AuthenticatedContent content;
    const std::uint16_t wire_format = TW_TRY(in.u16());
    // Only these two formats can frame authenticated content; a welcome, group info or key package
    // value fails here.
    if (wire_format != static_cast<std::uint16_t>(WireFormat::public_message) &&
        wire_format != static_cast<std::uint16_t>(WireFormat::private_message))
        return fail("authenticated content: bad wire format");
    content.wire_format = static_cast<WireFormat>(wire_format);
    content.content = TW_TRY(read_framed_content(in));
    content.auth = TW_TRY(read_auth_data(in, content.content.content_type));
    return content;
}

// The confirmation tag is not part of these bytes. That lets a commit be signed first and receive
// its tag afterwards.
Bytes framed_content_tbs(WireFormat wire_format, const FramedContent& content, ByteView group_context) {
    codec::Writer out;
    out.u16(kProtocolVersion);
    out.u16(static_cast<std::uint16_t>(wire_format));
    write_framed_content(out, content);
    if (has_group_context(content.sender))
        out.raw(group_context);
    return out.take();
}

Result<AuthenticatedContent> sign_framed_content(WireFormat wire_format, FramedContent content,
                                                 const SignatureKey& key, ByteView group_context) {
    AuthenticatedContent signed_content;
    signed_content.wire_format = wire_format;
    signed_content.auth.signature = TW_TRY(
        sign_with_label(key, kSignatureLabel, framed_content_tbs(wire_format, content, group_context)));
    // Moved only now, because the signed bytes above were built from `content`.
    signed_content.content = std::move(content);
    return signed_content;
}

Result<void> verify_framed_content(const AuthenticatedContent& content, ByteView signature_public_key,
                                   ByteView group_context) {
    // The wire format is taken from the content itself, so a signature made for a private message
    // does not verify for a public one.
    const Bytes tbs = framed_content_tbs(content.wire_format, content.content, group_context);
    if (!verify_with_label(signature_public_key, kSignatureLabel, tbs, content.auth.signature))
        return fail("framed content: signature does not verify");
    return {};
}

} // namespace tw::mls
