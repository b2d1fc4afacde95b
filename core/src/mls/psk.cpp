/*
 * Encodes PSK identifiers and folds a list of PSKs into one secret. derive_psk_secret uses
 * write_psk_id for the label of each PSK, so a change to that encoding changes the derived secrets
 * as well as the wire format.
 */
#include "mls/psk.h"

#include "crypto/primitives.h"
#include "mls/cipher_suite.h"

namespace tw::mls {

void write_psk_id(codec::Writer& out, const PreSharedKeyId& id) {
    out.u8(static_cast<std::uint8_t>(id.type));
    if (id.type == PskType::external) {
        out.opaque(id.psk_id);
    } else {
        out.u8(static_cast<std::uint8_t>(id.usage));
        out.opaque(id.psk_group_id);
        out.u64(id.psk_epoch);
    }
    // Both kinds end with the nonce, so it stands outside the branches here and in read_psk_id.
    out.opaque(id.psk_nonce);
}

Result<PreSharedKeyId> read_psk_id(codec::Reader& in) {
    PreSharedKeyId id;
    std::uint8_t type = TW_TRY(in.u8());
    if (type == static_cast<std::uint8_t>(PskType::external)) {
        id.type = PskType::external;
        id.psk_id = TW_TRY(in.opaque());
    } else if (type == static_cast<std::uint8_t>(PskType::resumption)) {
        id.type = PskType::resumption;
        std::uint8_t usage = TW_TRY(in.u8());
        // Checked before the cast, so id.usage holds one of the three named values.
        if (usage < 1 || usage > 3)
            return fail("psk id: unknown resumption usage");
        id.usage = static_cast<ResumptionPskUsage>(usage);
        id.psk_group_id = TW_TRY(in.opaque());
        id.psk_epoch = TW_TRY(in.u64());
    } else {
        return fail("psk id: unknown psk type");
    }
    id.psk_nonce = TW_TRY(in.opaque());
    return id;
}

Result<Bytes> derive_psk_secret(std::span<const PskInput> psks) {
    // Index and count are written as u16 below; 65536 entries would wrap the count to 0.
    if (psks.size() > 0xffff)
        return fail("psk secret: too many psks");
    const Bytes zero(crypto::kHashSize, 0);
    Bytes secret = zero;
    // Each round mixes one PSK into the secret so far, so order matters. With two PSKs the labels
    // end in (0, 2) and (1, 2), which ties each PSK to its place and to the length of the list.
    for (std::size_t i = 0; i < psks.size(); ++i) {
        codec::Writer label;
        write_psk_id(label, psks[i].id);
        label.u16(static_cast<std::uint16_t>(i));
        label.u16(static_cast<std::uint16_t>(psks.size()));
        Bytes extracted = crypto::hkdf_extract(zero, psks[i].psk);
        auto input = expand_with_label(extracted, "derived psk", label.bytes(), crypto::kHashSize);
        // Wiped before the result is checked, so the failure path clears it too.
        wipe(extracted);
        if (!input)
            return std::unexpected(input.error());
        Bytes next = crypto::hkdf_extract(*input, secret);
        wipe(*input);
        wipe(secret);
        secret = std::move(next);
    }
    return secret;
}

} // namespace tw::mls
