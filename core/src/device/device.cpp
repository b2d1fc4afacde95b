/*
 * Makes a device from a new key pair or from saved bytes, writes it out again, and builds its key
 * packages. The public signature key ties the parts together: the saved state names it, and the
 * key pair is filed in storage under it. Key packages are filed with their private keys under
 * their reference, which is how Device::join later finds them.
 */
#include "device/device.h"

#include "crypto/primitives.h"
#include "device/core_error.h"
#include "device/saved_state.h"
#include "mls/credential.h"
#include "mls/key_package.h"
#include "mls/welcome.h"
#include "util/clock.h"

namespace tw::device {

Result<Device> Device::create(ByteView identity) {
    if (identity.empty() || identity.size() > kIdentityMaxBytes)
        return fail(std::string(kBadIdentity));
    SignatureKeyPair signer;
    signer.private_key = crypto::random_bytes(crypto::kEd25519SeedSize);
    signer.public_key = TW_TRY(crypto::ed25519_public_key(signer.private_key));
    Storage storage;
    // Filed before the Device exists, because restore reads the private key from this entry and
    // export_state passes on only the public key beside the storage.
    storage.put(signature_key_pair_key(signer.public_key), encode_signature_key_pair(signer));
    return Device(std::move(storage), std::move(signer), Bytes(identity.begin(), identity.end()));
}

Result<Device> Device::restore(ByteView state) {
    SavedDeviceState saved = TW_TRY(decode_saved_state(state));
    auto entry = saved.storage.get(signature_key_pair_key(saved.signature_public_key));
    if (!entry)
        return fail(std::string(kDamagedState));
    auto signer = decode_signature_key_pair(*entry);
    // The entry must hold the very key it is filed under; otherwise the device would sign with a
    // key other than the one its state names.
    if (!signer || signer->public_key != saved.signature_public_key)
        return fail(std::string(kDamagedState));
    return Device(std::move(saved.storage), std::move(*signer), std::move(saved.identity));
}

Device::~Device() {
    wipe(signer_.private_key);
}

Bytes Device::export_state() const {
    return encode_saved_state(identity_, signer_.public_key, storage_);
}

void Device::export_state_to(const std::function<std::span<std::uint8_t>(std::size_t size)>& buffer) const {
    // The size is computed first and the buffer requested once, so saved_state_size must agree
    // exactly with what write_saved_state writes.
    write_saved_state(identity_, signer_.public_key, storage_,
                      buffer(saved_state_size(identity_, signer_.public_key, storage_)));
}

Bytes Device::credential() const {
    return mls::encode_credential(mls::basic_credential(identity_));
}

Result<std::vector<Bytes>> Device::key_packages(std::uint32_t count) {
    std::vector<Bytes> packages;
    for (std::uint32_t i = 0; i < std::min(count, kKeyPackagesPerCall); ++i)
        packages.push_back(TW_TRY(make_key_package(false)));
    return packages;
}

Result<Bytes> Device::last_resort_key_package() {
    return make_key_package(true);
}

Result<Bytes> Device::make_key_package(bool last_resort) {
    mls::Credential credential = mls::basic_credential(identity_);
    mls::KeyPackageRequest request;
    request.signature_key = {signer_.private_key, signer_.public_key};
    request.credential = &credential;
    request.now = now_seconds();
    request.last_resort = last_resort;
    mls::KeyPackageWithKeys made = TW_TRY(mls::make_key_package(request));

    StoredKeyPackage stored;
    stored.key_package = mls::encode_key_package(made.package);
    stored.init_private_key = std::move(made.init_private_key);
    stored.encryption_private_key = std::move(made.encryption_private_key);
    // Filed before the package is handed out, so that a Welcome made for it can be opened. The
    // reference is computed from the encoded bytes, so they are moved out only after this.
    storage_.put(key_package_key(mls::key_package_ref(stored.key_package)),
                 encode_stored_key_package(stored));
    return std::move(stored.key_package);
}

} // namespace tw::device
