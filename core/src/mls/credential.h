// Credentials (RFC 9420 §5.3): the basic credential the core issues, and X.509 chains it can
// carry for peers.
#pragma once

#include "codec/tls.h"
#include "util/bytes.h"
#include "util/result.h"

#include <cstdint>
#include <vector>

namespace tw::mls {

inline constexpr std::uint16_t kBasicCredential = 1;
inline constexpr std::uint16_t kX509Credential = 2;

struct Credential {
    std::uint16_t type = kBasicCredential;
    Bytes identity;                  // basic
    std::vector<Bytes> certificates; // x509
    bool operator==(const Credential&) const = default;
};

Credential basic_credential(ByteView identity);

void write_credential(codec::Writer& out, const Credential& credential);
// Fails on a credential type other than basic and x509: its body has no length to skip.
Result<Credential> read_credential(codec::Reader& in);

Bytes encode_credential(const Credential& credential);
Result<Credential> decode_credential(ByteView encoded);

} // namespace tw::mls
