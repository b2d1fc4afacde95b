// FramedContent and its authentication of RFC 9420 §6: the content a member sends, the data it signs
// (FramedContentTBS), and AuthenticatedContent as it enters the transcript hash.
#pragma once

#include "codec/tls.h"
#include "mls/cipher_suite.h"
#include "util/bytes.h"
#include "util/result.h"

#include <cstdint>

namespace tw::mls {

enum class WireFormat : std::uint16_t {
    public_message = 1,
    private_message = 2,
    welcome = 3,
    group_info = 4,
    key_package = 5,
};

enum class ContentType : std::uint8_t { application = 1, proposal = 2, commit = 3 };

enum class SenderType : std::uint8_t {
    member = 1,
    external = 2,
    new_member_proposal = 3,
    new_member_commit = 4
};

struct Sender {
    SenderType type = SenderType::member;
    std::uint32_t index = 0; // leaf index of a member, sender index of an external sender, else 0
};

struct FramedContent {
    Bytes group_id;
    std::uint64_t epoch = 0;
    Sender sender;
    Bytes authenticated_data;
    ContentType content_type = ContentType::application;
    // The application data, or the TLS encoding of the Proposal or Commit.
    Bytes body;
};

struct FramedContentAuthData {
    Bytes signature;
    Bytes confirmation_tag; // commits only
};

struct AuthenticatedContent {
    WireFormat wire_format = WireFormat::private_message;
    FramedContent content;
    FramedContentAuthData auth;
};

// A ContentType byte; values other than application, proposal and commit are refused.
Result<ContentType> read_content_type(codec::Reader& in);

void write_sender(codec::Writer& out, const Sender& sender);
Result<Sender> read_sender(codec::Reader& in);

// The content body as it appears on the wire: application data as opaque<V>, a Proposal or a Commit as
// their own encodings (read with the proposal and commit codecs to find where they end).
void write_content_body(codec::Writer& out, ContentType type, ByteView body);
Result<Bytes> read_content_body(codec::Reader& in, ContentType type);

void write_framed_content(codec::Writer& out, const FramedContent& content);
Result<FramedContent> read_framed_content(codec::Reader& in);

void write_auth_data(codec::Writer& out, ContentType type, const FramedContentAuthData& auth);
Result<FramedContentAuthData> read_auth_data(codec::Reader& in, ContentType type);

void write_authenticated_content(codec::Writer& out, const AuthenticatedContent& content);
Result<AuthenticatedContent> read_authenticated_content(codec::Reader& in);

// FramedContentTBS. The encoded group context is included for member and new-member-commit senders.
Bytes framed_content_tbs(WireFormat wire_format, const FramedContent& content, ByteView group_context);

// Signs `content` with label "FramedContentTBS"; the confirmation tag of a commit is left to the caller,
// which can only compute it after the transcript hash that covers this signature.
Result<AuthenticatedContent> sign_framed_content(WireFormat wire_format, FramedContent content,
                                                 const SignatureKey& key, ByteView group_context);
Result<void> verify_framed_content(const AuthenticatedContent& content, ByteView signature_public_key,
                                   ByteView group_context);

} // namespace tw::mls
