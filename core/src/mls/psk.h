// Pre-shared key identifiers and the PSK secret of RFC 9420 §8.4. This system never injects PSKs: groups
// use the empty PSK secret, and a Welcome or commit that names PSKs is refused by the group layer.
#pragma once

#include "codec/tls.h"
#include "util/bytes.h"
#include "util/result.h"

#include <cstdint>
#include <span>

namespace tw::mls {

enum class PskType : std::uint8_t { external = 1, resumption = 2 };
enum class ResumptionPskUsage : std::uint8_t { application = 1, reinit = 2, branch = 3 };

struct PreSharedKeyId {
    PskType type = PskType::external;
    Bytes psk_id;                                               // external
    ResumptionPskUsage usage = ResumptionPskUsage::application; // resumption
    Bytes psk_group_id;                                         // resumption
    std::uint64_t psk_epoch = 0;                                // resumption
    Bytes psk_nonce;
};

void write_psk_id(codec::Writer& out, const PreSharedKeyId& id);
Result<PreSharedKeyId> read_psk_id(codec::Reader& in);

struct PskInput {
    PreSharedKeyId id;
    Bytes psk;
};

// psk_secret over the PSKs in order; the zero vector when there are none.
Result<Bytes> derive_psk_secret(std::span<const PskInput> psks);

} // namespace tw::mls
