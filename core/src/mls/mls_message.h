// The MLSMessage wrapper of RFC 9420 §6: protocol version, wire format and one message.
#pragma once

#include "mls/framed_content.h"
#include "mls/group_info.h"
#include "mls/key_package.h"
#include "mls/private_message.h"
#include "mls/public_message.h"
#include "mls/welcome.h"
#include "util/bytes.h"
#include "util/result.h"

#include <variant>

namespace tw::mls {

struct MlsMessage {
    std::variant<PublicMessage, PrivateMessage, Welcome, GroupInfo, KeyPackage> body;

    WireFormat wire_format() const;
};

Bytes encode_mls_message(const MlsMessage& message);
// Decodes one whole message: a version other than mls10, an unknown wire format, or bytes left over
// after the message are errors.
Result<MlsMessage> decode_mls_message(ByteView input);

} // namespace tw::mls
