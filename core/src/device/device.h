// Device: the MLS state of one device of one identity — its signing key, credential, key
// packages and (through its storage) its groups. Lives for one device operation: restored from
// saved bytes, used, exported again.
#pragma once

#include "device/storage.h"
#include "device/storage_layout.h"
#include "util/bytes.h"
#include "util/result.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

namespace tw::device {

inline constexpr std::size_t kIdentityMaxBytes = 64;
inline constexpr std::uint32_t kKeyPackagesPerCall = 100;

// What `addMembers` returns: the pending commit to send and the Welcome for the new members.
struct AddedMembers {
    Bytes commit;
    Bytes welcome;
};

// What `joinExternal` returns: the joined group's id and the external commit to send.
struct ExternalJoin {
    Bytes group_id;
    Bytes commit;
};

// A member as the group methods list it: its credential's identity and its signature key.
struct Member {
    Bytes identity;
    Bytes signature_key;
};

enum class ProcessedKind { application, commit, proposal };

// What `process` yields; `plaintext`, `sender` and `sender_key` are set for application data,
// `epoch` (the epoch after the merge) for a commit.
struct ProcessResult {
    ProcessedKind kind = ProcessedKind::application;
    Bytes group_id;
    Bytes plaintext;
    Bytes sender;
    Bytes sender_key;
    std::uint64_t epoch = 0;
};

inline constexpr std::size_t kExportMaxBytes = 64;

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
    // The same bytes written into the buffer of `size` bytes that `buffer(size)` provides, so that a
    // caller holding its own buffer gets them without a copy.
    void export_state_to(const std::function<std::span<std::uint8_t>(std::size_t size)>& buffer) const;
    Bytes signature_key() const { return signer_.public_key; }
    // The TLS encoding of the basic credential of the identity.
    Bytes credential() const;
    // min(count, 100) ordinary key packages, each filed in storage with its private keys. The first
    // failure ends the call; packages made before it stay filed.
    Result<std::vector<Bytes>> key_packages(std::uint32_t count);
    Result<Bytes> last_resort_key_package();

    // Group operations (device_groups.cpp). Each loads its group from storage and writes back what
    // changes; a failing call leaves storage as it was.
    Result<void> create_group(ByteView group_id);
    Result<void> forget_group(ByteView group_id);
    Result<AddedMembers> add_members(ByteView group_id, std::span<const Bytes> key_packages);
    Result<Bytes> remove_members(ByteView group_id, std::span<const Bytes> signature_keys);
    Result<std::uint64_t> merge_pending_commit(ByteView group_id);
    Result<void> discard_pending_commit(ByteView group_id);
    Result<Bytes> join(ByteView welcome);
    Result<Bytes> group_info(ByteView group_id) const;
    Result<ExternalJoin> join_external(ByteView group_info);
    Result<Bytes> encrypt(ByteView group_id, ByteView plaintext);
    Result<ProcessResult> process(ByteView message);
    Result<std::uint64_t> epoch(ByteView group_id) const;
    Result<std::vector<Member>> member_keys(ByteView group_id) const;
    Result<std::vector<Bytes>> members(ByteView group_id) const;
    Result<std::vector<Bytes>> member_signature_keys(ByteView group_id) const;
    Result<Member> key_package_owner(ByteView key_package) const;
    Result<Bytes> export_secret(ByteView group_id, std::string_view label, std::uint32_t length) const;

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
