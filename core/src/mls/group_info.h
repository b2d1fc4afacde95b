// GroupInfo of RFC 9420 §12.4.3: the signed description of an epoch that a Welcome carries and an
// external joiner starts from, and the external_pub extension (§12.4.3.2).
#pragma once

#include "codec/tls.h"
#include "mls/cipher_suite.h"
#include "mls/extensions.h"
#include "mls/group_context.h"
#include "util/bytes.h"
#include "util/result.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace tw::mls {

inline constexpr std::uint16_t kExternalPubExtension = 0x0004;

struct GroupInfo {
    GroupContext group_context;
    std::vector<Extension> extensions;
    Bytes confirmation_tag;
    std::uint32_t signer = 0; // leaf index
    Bytes signature;
};

void write_group_info(codec::Writer& out, const GroupInfo& info);
Result<GroupInfo> read_group_info(codec::Reader& in);
Bytes encode_group_info(const GroupInfo& info);

// Signs with label "GroupInfoTBS" over everything but the signature.
Result<void> sign_group_info(GroupInfo& info, const SignatureKey& key);
bool verify_group_info(const GroupInfo& info, ByteView signer_public_key);

Extension external_pub_extension(ByteView external_public_key);
// The HPKE public key of the external_pub extension, if the list has one; a malformed one is an error.
Result<std::optional<Bytes>> find_external_pub(const std::vector<Extension>& extensions);

} // namespace tw::mls
