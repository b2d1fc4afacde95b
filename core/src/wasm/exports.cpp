// The module's exports: one per Device operation, plus memory for the page to pass bytes in.
#include "device/device.h"
#include "util/secret_bytes.h"
#include "wasm/abi.h"
#include "wasm/device_cell.h"

#include <cstdlib>
#include <cstring>
#include <string_view>
#include <utility>

// The stringised name becomes the export name the page calls, and extern "C" keeps C++ name
// mangling off the function.
#define TW_EXPORT(name) extern "C" __attribute__((export_name(#name)))

namespace tw::wasm {
namespace {

// A handle is the cell's own address in the module's memory, as new_cell gave it out. It stays
// valid until device_free deletes the cell.
DeviceCell* cell_at(Address handle) {
    return reinterpret_cast<DeviceCell*>(static_cast<std::uintptr_t>(handle));
}

// Moves a created or restored device into a heap cell whose ownership passes to the page through
// the handle. On failure no cell is allocated and the message becomes the error block.
Address new_cell(Result<device::Device> made) {
    if (!made)
        return result_error(made.error().message);
    auto* cell = new DeviceCell(std::move(*made));
    return result_handle(static_cast<Address>(reinterpret_cast<std::uintptr_t>(cell)));
}

// Runs `call` on the cell's device under the given borrow.
template <class F> Address borrowed_call(Address handle, Borrow borrow, F&& call) {
    DeviceCell& cell = *cell_at(handle);
    // The guard outlives the call below, so the result block is built while the borrow is still
    // held, and the borrow ends on whichever path returns.
    BorrowGuard guard(cell, borrow);
    // A refused borrow leaves the device untouched; the page gets an ordinary error block and may
    // call again later.
    if (!guard.granted())
        return result_error(kInUse);
    return call(cell.device);
}

// Calls that may overlap each other.
template <class F> Address shared_call(Address handle, F&& call) {
    return borrowed_call(handle, Borrow::shared, std::forward<F>(call));
}

// Calls that need the object to themselves.
template <class F> Address exclusive_call(Address handle, F&& call) {
    return borrowed_call(handle, Borrow::exclusive, std::forward<F>(call));
}

// This helper and the three after it turn a Device result into a block, copying the value or the
// error text, so the Result can be destroyed once they return.
Address bytes_or_error(const Result<Bytes>& made) {
    return made ? result_bytes(*made) : result_error(made.error().message);
}

Address list_or_error(const Result<std::vector<Bytes>>& made) {
    return made ? result_list(*made) : result_error(made.error().message);
}

// Success has no value to send, so it is an ok block with payload length 0.
Address empty_or_error(const Result<void>& done) {
    return done ? result_empty() : result_error(done.error().message);
}

Address number_or_error(const Result<std::uint64_t>& number) {
    return number ? result_u64(*number) : result_error(number.error().message);
}

// A pair list per member: identity, signature key, identity, signature key, ...
std::vector<Bytes> flatten(std::vector<device::Member> members) {
    std::vector<Bytes> items;
    // The non-const reference lets both fields be moved out. Member i ends up at items 2i and 2i +
    // 1, so three members give six items and the page must read them in twos.
    for (device::Member& member : members) {
        items.push_back(std::move(member.identity));
        items.push_back(std::move(member.signature_key));
    }
    return items;
}

std::string_view kind_text(device::ProcessedKind kind) {
    switch (kind) {
    case device::ProcessedKind::application:
        return "application";
    case device::ProcessedKind::commit:
        return "commit";
    case device::ProcessedKind::proposal:
        return "proposal";
    }
    // Reached just for a value outside the cases above; the item then comes out empty.
    return {};
}

// List items are byte strings, so a number inside a list travels as its eight bytes in memory
// order: 258 becomes 02 01 00 00 00 00 00 00.
Bytes u64_bytes(std::uint64_t value) {
    Bytes bytes(8);
    std::memcpy(bytes.data(), &value, sizeof value);
    return bytes;
}

// kind, groupId, plaintext, sender, senderKey, epoch (u64)
std::vector<Bytes> process_items(device::ProcessResult result) {
    // The view points into a string literal, which lives as long as the module, so it remains
    // valid after kind_text returns.
    ByteView kind = as_bytes(kind_text(result.kind));
    std::vector<Bytes> items;
    // The page tells the items apart by position alone, so their order is part of the interface. A
    // field that is empty still takes its place, as a zero length.
    items.emplace_back(kind.begin(), kind.end());
    items.push_back(std::move(result.group_id));
    items.push_back(std::move(result.plaintext));
    items.push_back(std::move(result.sender));
    items.push_back(std::move(result.sender_key));
    items.push_back(u64_bytes(result.epoch));
    return items;
}

} // namespace
} // namespace tw::wasm

using namespace tw;
using namespace tw::wasm;

// Gives the page memory to write arguments into before a call. The exports read arguments through
// views and do not free them, so the page releases them with tw_free.
TW_EXPORT(tw_alloc) Address tw_alloc(std::uint32_t size) {
    // malloc(0) may return null, which the check below would take for exhausted memory, so a zero
    // size asks for one byte.
    void* memory = std::malloc(size == 0 ? 1 : size);
    if (memory == nullptr)
        std::abort();
    return static_cast<Address>(reinterpret_cast<std::uintptr_t>(memory));
}

// Takes tw_alloc memory and result blocks alike, since both come from malloc; null is ignored. A
// device handle comes from new and has to go to device_free.
TW_EXPORT(tw_free) void tw_free(Address address) {
    std::free(reinterpret_cast<void*>(static_cast<std::uintptr_t>(address)));
}

// No borrow is needed here, as no cell exists yet. The block that carries the handle is separate
// from the cell: freeing the block leaves the device alive.
TW_EXPORT(device_create) Address device_create(Address identity, std::uint32_t length) {
    return new_cell(device::Device::create(view(identity, length)));
}

TW_EXPORT(device_restore) Address device_restore(Address state, std::uint32_t length) {
    return new_cell(device::Device::restore(view(state, length)));
}

TW_EXPORT(device_exportState) Address device_exportState(Address handle) {
    return shared_call(handle, [](device::Device& d) {
        Address result = 0;
        // The callback learns the size, allocates the result block and returns its payload span,
        // so the state can be written straight into the block without a second buffer. It sets
        // `result` by reference and must therefore run before export_state_to returns.
        d.export_state_to([&](std::size_t size) {
            std::span<std::uint8_t> payload;
            result = result_to_fill(size, payload);
            return payload;
        });
        return result;
    });
}

TW_EXPORT(device_signatureKey) Address device_signatureKey(Address handle) {
    return shared_call(handle, [](device::Device& d) { return result_bytes(d.signature_key()); });
}

TW_EXPORT(device_credential) Address device_credential(Address handle) {
    return shared_call(handle, [](device::Device& d) { return result_bytes(d.credential()); });
}

TW_EXPORT(device_keyPackages) Address device_keyPackages(Address handle, std::int32_t count) {
    return shared_call(handle, [count](device::Device& d) {
        return list_or_error(d.key_packages(static_cast<std::uint32_t>(count)));
    });
}

TW_EXPORT(device_lastResortKeyPackage) Address device_lastResortKeyPackage(Address handle) {
    return shared_call(handle, [](device::Device& d) { return bytes_or_error(d.last_resort_key_package()); });
}

TW_EXPORT(device_createGroup)
Address device_createGroup(Address handle, Address group_id, std::uint32_t length) {
    // Capturing the arguments by reference is sound because the lambda runs before exclusive_call
    // returns; it is never stored.
    return exclusive_call(
        handle, [&](device::Device& d) { return empty_or_error(d.create_group(view(group_id, length))); });
}

TW_EXPORT(device_forgetGroup)
Address device_forgetGroup(Address handle, Address group_id, std::uint32_t length) {
    return exclusive_call(
        handle, [&](device::Device& d) { return empty_or_error(d.forget_group(view(group_id, length))); });
}

TW_EXPORT(device_addMembers)
Address device_addMembers(Address handle, Address group_id, std::uint32_t length, Address packages,
                          std::uint32_t packages_length) {
    return exclusive_call(handle, [&](device::Device& d) {
        // The list is parsed into owned byte strings first, so a malformed argument is reported
        // before the device is asked to do anything.
        auto list = read_list(view(packages, packages_length));
        if (!list)
            return result_error(list.error().message);
        auto added = d.add_members(view(group_id, length), *list);
        if (!added)
            return result_error(added.error().message);
        // Item 0 is the commit and item 1 the welcome; the page relies on this order.
        return result_list({std::move(added->commit), std::move(added->welcome)});
    });
}

TW_EXPORT(device_removeMembers)
Address device_removeMembers(Address handle, Address group_id, std::uint32_t length, Address keys,
                             std::uint32_t keys_length) {
    return exclusive_call(handle, [&](device::Device& d) {
        auto list = read_list(view(keys, keys_length));
        if (!list)
            return result_error(list.error().message);
        return bytes_or_error(d.remove_members(view(group_id, length), *list));
    });
}

TW_EXPORT(device_mergePendingCommit)
Address device_mergePendingCommit(Address handle, Address group_id, std::uint32_t length) {
    return exclusive_call(handle, [&](device::Device& d) {
        return number_or_error(d.merge_pending_commit(view(group_id, length)));
    });
}

TW_EXPORT(device_discardPendingCommit)
Address device_discardPendingCommit(Address handle, Address group_id, std::uint32_t length) {
    return exclusive_call(handle, [&](device::Device& d) {
        return empty_or_error(d.discard_pending_commit(view(group_id, length)));
    });
}

TW_EXPORT(device_join) Address device_join(Address handle, Address welcome, std::uint32_t length) {
    return exclusive_call(handle,
                          [&](device::Device& d) { return bytes_or_error(d.join(view(welcome, length))); });
}

TW_EXPORT(device_groupInfo) Address device_groupInfo(Address handle, Address group_id, std::uint32_t length) {
    return shared_call(
        handle, [&](device::Device& d) { return bytes_or_error(d.group_info(view(group_id, length))); });
}

TW_EXPORT(device_joinExternal)
Address device_joinExternal(Address handle, Address info, std::uint32_t length) {
    return exclusive_call(handle, [&](device::Device& d) {
        auto joined = d.join_external(view(info, length));
        if (!joined)
            return result_error(joined.error().message);
        // Here the group id comes first and the commit second, unlike device_addMembers, where the
        // commit leads.
        return result_list({std::move(joined->group_id), std::move(joined->commit)});
    });
}

TW_EXPORT(device_encrypt)
Address device_encrypt(Address handle, Address group_id, std::uint32_t length, Address plaintext,
                       std::uint32_t plaintext_length) {
    // Exclusive because MLS uses a message key once: encrypting moves the sender's ratchet
    // forward, and two overlapping calls must not work from the same state.
    return exclusive_call(handle, [&](device::Device& d) {
        return bytes_or_error(d.encrypt(view(group_id, length), view(plaintext, plaintext_length)));
    });
}

TW_EXPORT(device_process) Address device_process(Address handle, Address message, std::uint32_t length) {
    return exclusive_call(handle, [&](device::Device& d) {
        auto processed = d.process(view(message, length));
        if (!processed)
            return result_error(processed.error().message);
        // The result is moved into process_items, so its fields are not copied until result_list
        // writes them into the block.
        return result_list(process_items(std::move(*processed)));
    });
}

TW_EXPORT(device_epoch) Address device_epoch(Address handle, Address group_id, std::uint32_t length) {
    return shared_call(handle,
                       [&](device::Device& d) { return number_or_error(d.epoch(view(group_id, length))); });
}

TW_EXPORT(device_memberKeys)
Address device_memberKeys(Address handle, Address group_id, std::uint32_t length) {
    return shared_call(handle, [&](device::Device& d) {
        auto members = d.member_keys(view(group_id, length));
        if (!members)
            return result_error(members.error().message);
        // Sends a flat list of alternating identities and signature keys, so its count is twice
        // the number of members.
        return result_list(flatten(std::move(*members)));
    });
}

TW_EXPORT(device_members) Address device_members(Address handle, Address group_id, std::uint32_t length) {
    return shared_call(handle,
                       [&](device::Device& d) { return list_or_error(d.members(view(group_id, length))); });
}

TW_EXPORT(device_memberSignatureKeys)
Address device_memberSignatureKeys(Address handle, Address group_id, std::uint32_t length) {
    return shared_call(handle, [&](device::Device& d) {
        return list_or_error(d.member_signature_keys(view(group_id, length)));
    });
}

TW_EXPORT(device_keyPackageOwner)
Address device_keyPackageOwner(Address handle, Address package, std::uint32_t length) {
    return shared_call(handle, [&](device::Device& d) {
        auto owner = d.key_package_owner(view(package, length));
        if (!owner)
            return result_error(owner.error().message);
        return result_list({std::move(owner->identity), std::move(owner->signature_key)});
    });
}

TW_EXPORT(device_exportSecret)
Address device_exportSecret(Address handle, Address group_id, std::uint32_t length, Address label,
                            std::uint32_t label_length, std::int32_t secret_length) {
    return shared_call(handle, [&](device::Device& d) {
        // The label is not null-terminated, so its length has to come from the argument. The view
        // refers to the page's bytes directly and must not outlive this call.
        std::string_view text(reinterpret_cast<const char*>(view(label, label_length).data()), label_length);
        auto secret =
            d.export_secret(view(group_id, length), text, static_cast<std::uint32_t>(secret_length));
        if (!secret)
            return result_error(secret.error().message);
        // Takes over the vector's buffer, so the secret is wiped when the lambda returns. By then
        // result_bytes has copied it into the block, because the return value is computed before
        // locals are destroyed.
        const SecretBytes held(std::move(*secret));
        return result_bytes(held.view());
    });
}

TW_EXPORT(device_free) Address device_free(Address handle) {
    DeviceCell* cell = cell_at(handle);
    // Checks the borrow state directly instead of taking a BorrowGuard, whose destructor would
    // write to the cell after it was deleted. On refusal the cell and its handle remain valid, so
    // the page can try again once the running call ends.
    if (in_use(*cell))
        return result_error(kStillInUse);
    delete cell;
    return result_empty();
}
