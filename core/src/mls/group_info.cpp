/*
 * Converts a GroupInfo to and from its wire form, signs and verifies it, and packs or unpacks the
 * external_pub extension. One writer produces every field before the signature, and both the wire
 * form and the signed bytes go through it, so the two cannot drift apart. Signing therefore comes
 * last: a field changed afterwards no longer matches the signature.
 */
#include "mls/group_info.h"

#include "mls/cipher_suite.h"

namespace tw::mls {
namespace {

constexpr std::string_view kSignatureLabel = "GroupInfoTBS";

void write_to_be_signed(codec::Writer& out, const GroupInfo& info) {
    write_group_context(out, info.group_context);
    write_extensions(out, info.extensions);
    out.opaque(info.confirmation_tag);
    out.u32(info.signer);
}

Bytes to_be_signed(const GroupInfo& info) {
    codec::Writer out;
    write_to_be_signed(out, info);
    return out.take();
}

} // namespace

void write_group_info(codec::Writer& out, const GroupInfo& info) {
    write_to_be_signed(out, info);
    out.opaque(info.signature);
}

// Reads the fields in the order write_group_info writes them, so a new field must be added to
// both. The signature is only parsed here; verify_group_info checks it separately.
Result<GroupInfo> read_group_info(codec::Reader& in) {
    GroupInfo info;
    info.group_context = TW_TRY(read_group_context(in));
    info.extensions = TW_TRY(read_extensions(in));
    info.confirmation_tag = TW_TRY(in.opaque());
    info.signer = TW_TRY(in.u32());
    info.signature = TW_TRY(in.opaque());
    return info;
}

Bytes encode_group_info(const GroupInfo& info) {
    codec::Writer out;
    write_group_info(out, info);
    return out.take();
}

Result<void> sign_group_info(GroupInfo& info, const SignatureKey& key) {
    info.signature = TW_TRY(sign_with_label(key, kSignatureLabel, to_be_signed(info)));
    return {};
}

bool verify_group_info(const GroupInfo& info, ByteView signer_public_key) {
    return verify_with_label(signer_public_key, kSignatureLabel, to_be_signed(info), info.signature);
}

Extension external_pub_extension(ByteView external_public_key) {
    codec::Writer data;
    // The key gets its own length prefix inside the extension data, which find_external_pub strips
    // again.
    data.opaque(external_public_key);
    return Extension{kExternalPubExtension, data.take()};
}

Result<std::optional<Bytes>> find_external_pub(const std::vector<Extension>& extensions) {
    const std::optional<ByteView> data = find_extension(extensions, kExternalPubExtension);
    if (!data)
        return std::optional<Bytes>();
    Bytes key = TW_TRY(codec::decode_all<Bytes>(*data, [](codec::Reader& in) { return in.opaque(); }));
    return std::optional<Bytes>(std::move(key));
}

} // namespace tw::mls
