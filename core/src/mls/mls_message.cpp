/*
 * Puts the five kinds of message into a common envelope and takes them out again: a 16-bit
 * protocol version, a 16-bit wire format, then the body. When encoding, the type held in the body
 * variant selects both the wire format and the writer, so the number always matches the content.
 * When decoding, the wire format selects the reader, whose error is passed on.
 */
#include "mls/mls_message.h"

#include "mls/cipher_suite.h"

namespace tw::mls {
namespace {

// Merges several lambdas into one callable, so that std::visit picks the one matching the type
// held. A body type without a matching lambda is a compile error, which keeps both visits
// complete.
template <class... F> struct Overload : F... { using F::operator()...; };
template <class... F> Overload(F...) -> Overload<F...>;

} // namespace

WireFormat MlsMessage::wire_format() const {
    return std::visit(Overload{
                          [](const PublicMessage&) { return WireFormat::public_message; },
                          [](const PrivateMessage&) { return WireFormat::private_message; },
                          [](const Welcome&) { return WireFormat::welcome; },
                          [](const GroupInfo&) { return WireFormat::group_info; },
                          [](const KeyPackage&) { return WireFormat::key_package; },
                      },
                      body);
}

Bytes encode_mls_message(const MlsMessage& message) {
    codec::Writer out;
    out.u16(kProtocolVersion);
    out.u16(static_cast<std::uint16_t>(message.wire_format()));
    std::visit(Overload{
                   [&](const PublicMessage& m) { write_public_message(out, m); },
                   [&](const PrivateMessage& m) { write_private_message(out, m); },
                   [&](const Welcome& m) { write_welcome(out, m); },
                   [&](const GroupInfo& m) { write_group_info(out, m); },
                   [&](const KeyPackage& m) { write_key_package(out, m); },
               },
               message.body);
    return out.take();
}

namespace {

Result<MlsMessage> read_mls_message(codec::Reader& in) {
    // The version is checked before anything else is read, as the layout after it is known only
    // for this version.
    if (TW_TRY(in.u16()) != kProtocolVersion)
        return fail("message: unsupported protocol version");
    switch (TW_TRY(in.u16())) {
    case static_cast<std::uint16_t>(WireFormat::public_message):
        return MlsMessage{TW_TRY(read_public_message(in))};
    case static_cast<std::uint16_t>(WireFormat::private_message):
        return MlsMessage{TW_TRY(read_private_message(in))};
    case static_cast<std::uint16_t>(WireFormat::welcome):
        return MlsMessage{TW_TRY(read_welcome(in))};
    case static_cast<std::uint16_t>(WireFormat::group_info):
        return MlsMessage{TW_TRY(read_group_info(in))};
    case static_cast<std::uint16_t>(WireFormat::key_package):
        return MlsMessage{TW_TRY(read_key_package(in))};
    default:
        return fail("message: unknown wire format");
    }
}

} // namespace

// Parsing a GroupInfo or KeyPackage here verifies no signature; that is left to verify_group_info
// and validate_key_package.
Result<MlsMessage> decode_mls_message(ByteView input) {
    return codec::decode_all<MlsMessage>(input, read_mls_message);
}

} // namespace tw::mls
