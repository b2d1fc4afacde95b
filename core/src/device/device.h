// Device: the MLS state of one device of one identity — its signing key, credential, key
// packages and (through its storage) its groups. Lives for one device operation: restored from
// saved bytes, used, exported again.
#pragma once

#include "device/storage.h"
#include "device/storage_layout.h"
#include "util/bytes.h"
#include "util/result.h"

#include <cstdint>
#include <vector>

namespace tw::device {

inline constexpr std::size_t kIdentityMaxBytes = 64;
inline constexpr std::uint32_t kKeyPackagesPerCall = 100;

class Device {
  public:
    // Fails with "identity must be 1-64 bytes" before doing anything else.
    static Result<Device> create(ByteView identity);
    // Fails with the damaged-state text on any defect; never restores partly.
    static Result<Device> restore(ByteView state);

    Device(Device&&) = default;
    Device& operator=(Device&&) = default;
    ~Device();

    Bytes export_state() const;
    Bytes signature_key() const { return signer_.public_key; }
    // The TLS encoding of the basic credential of the identity.
    Bytes credential() const;
    // min(count, 100) ordinary key packages, each filed in storage with its private keys. The first
    // failure ends the call; packages made before it stay filed.
    Result<std::vector<Bytes>> key_packages(std::uint32_t count);
    Result<Bytes> last_resort_key_package();

    ByteView identity() const { return identity_; }
    const SignatureKeyPair& signer() const { return signer_; }
    Storage& storage() { return storage_; }
    const Storage& storage() const { return storage_; }

  private:
    Device(Storage storage, SignatureKeyPair signer, Bytes identity)
        : storage_(std::move(storage)), signer_(std::move(signer)), identity_(std::move(identity)) {}

    Result<Bytes> make_key_package(bool last_resort);

    Storage storage_;
    SignatureKeyPair signer_;
    Bytes identity_;
};

} // namespace tw::device
