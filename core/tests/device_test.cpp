/*
 * Runs a device through creation, key package making, export and restore, and checks the bytes at
 * each stage. The state helpers build the saved form by hand from the same fields that
 * export_state writes, so a test can damage one field or reorder entries and pass the result to
 * Device::restore. The tests share no device: each one creates its own and reads its storage to
 * see what was filed. The last test looks at the storage keys alone, without a device.
 */
#include "codec/tls.h"
#include "crypto/primitives.h"
#include "device/device.h"
#include "device/saved_state.h"
#include "mls/cipher_suite.h"
#include "mls/key_package.h"
#include "util/clock.h"

#include <gtest/gtest.h>
#include <set>

namespace tw::device {
namespace {

// Every refused restore must give this one message, whatever the defect, so the table of damaged
// states compares against a single string.
const std::string kDamaged = "saved state is damaged or from an unknown version";

Bytes identity_of(std::size_t length) {
    return Bytes(length, 'u');
}

// Copies the value out of storage. A key that isn't there gives empty bytes, so an absent entry
// and an empty value look the same to the caller.
Bytes stored_value(const Storage& storage, const Bytes& key) {
    auto value = storage.get(key);
    return value ? Bytes(value->begin(), value->end()) : Bytes();
}

// Big-endian, high byte first: 300 is written as 00 00 01 2c. The loop needs a signed shift,
// because it ends when the value drops to -8.
void put_u32(Bytes& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(value >> shift));
}

// A four-byte length and then the bytes, so empty input still writes four zero bytes.
void put_block(Bytes& out, ByteView bytes) {
    put_u32(out, static_cast<std::uint32_t>(bytes.size()));
    out.insert(out.end(), bytes.begin(), bytes.end());
}

// A state written field by field, entries in the order given.
Bytes state_bytes(ByteView identity, ByteView public_key,
                  const std::vector<std::pair<Bytes, Bytes>>& entries) {
    // The leading 1 is the version byte; the restore tests show that 0 and 2 in its place are
    // refused.
    Bytes out = {1};
    put_block(out, identity);
    put_block(out, public_key);
    // The count is taken from the list as given, so repeated keys are counted each time they
    // occur.
    put_u32(out, static_cast<std::uint32_t>(entries.size()));
    for (const auto& [key, value] : entries) {
        put_block(out, key);
        put_block(out, value);
    }
    return out;
}

TEST(DeviceCreate, AcceptsIdentitiesOfOneTo64Bytes) {
    struct Case {
        std::size_t length;
        Bytes credential_prefix; // empty: refused
    };
    // The prefix is the two-byte credential type, 00 01 for basic, and then the identity length. A
    // length up to 63 fits in one byte (3f), while 64 is the first that needs two (40 40), so the
    // accepted range crosses that step at its last value.
    const Case cases[] = {
        {0, {}},
        {1, {0x00, 0x01, 0x01}},
        {36, {0x00, 0x01, 0x24}},
        {63, {0x00, 0x01, 0x3f}},
        {64, {0x00, 0x01, 0x40, 0x40}},
        {65, {}},
    };
    for (const Case& c : cases) {
        auto device = Device::create(identity_of(c.length));
        // A refused length has no device to look at, so the loop moves on before the checks that
        // dereference it.
        if (c.credential_prefix.empty()) {
            ASSERT_FALSE(device) << c.length;
            EXPECT_EQ(device.error().message, "identity must be 1-64 bytes");
            continue;
        }
        ASSERT_TRUE(device) << c.length;
        EXPECT_EQ(device->credential(), concat({c.credential_prefix, identity_of(c.length)})) << c.length;
        EXPECT_EQ(device->signature_key().size(), 32u);
    }
}

TEST(DeviceExport, FreshDeviceLayout) {
    // 36 characters, the length of a UUID in text form, which is well inside the accepted range.
    const std::string uuid = "0b5e3f4c-2a1d-4c8e-9f7a-6d5b4c3a2b1c";
    auto device = Device::create(as_bytes(uuid));
    ASSERT_TRUE(device);
    Bytes state = device->export_state();
    Bytes expected_head = {0x01};
    put_block(expected_head, as_bytes(uuid));
    put_block(expected_head, device->signature_key());
    // Must hold before the next steps: std::equal reads as many bytes from state as the head has,
    // and the reader starts right behind the head. The extra 4 is the entry count, and at least
    // one byte of entries has to follow it.
    ASSERT_GT(state.size(), expected_head.size() + 4);
    EXPECT_TRUE(std::equal(expected_head.begin(), expected_head.end(), state.begin()));

    codec::Reader in(ByteView(state).subspan(expected_head.size()));
    std::uint32_t count = *in.u32();
    // A new device already holds its signature key pair, so the count can't be zero even before a
    // key package is made.
    EXPECT_GE(count, 1u);
    Bytes previous;
    for (std::uint32_t i = 0; i < count; ++i) {
        Bytes key = *in.raw(*in.u32());
        ASSERT_TRUE(in.raw(*in.u32()));
        // The first entry has nothing before it to compare with. The comparison is strict, so it
        // rules out a repeated key as well as a wrong order.
        if (i > 0)
            EXPECT_LT(previous, key) << "entries ascend by key";
        previous = key;
    }
    // The count and the entries must use up the state exactly, with no bytes left behind the last
    // value.
    EXPECT_TRUE(in.empty());
}

TEST(DeviceExport, RoundTripGivesTheSameBytes) {
    auto device = Device::create(as_bytes("alice"));
    ASSERT_TRUE(device);
    // Fills storage with ordinary and last-resort packages first, so that the round trip carries
    // more than the signature key pair.
    ASSERT_TRUE(device->key_packages(3));
    ASSERT_TRUE(device->last_resort_key_package());
    Bytes first = device->export_state();
    // Two exports with no change between them must agree, otherwise comparing the restored
    // device's bytes below would prove nothing.
    EXPECT_EQ(device->export_state(), first);

    auto restored = Device::restore(first);
    ASSERT_TRUE(restored) << restored.error().message;
    EXPECT_EQ(restored->export_state(), first);
    EXPECT_EQ(restored->signature_key(), device->signature_key());
    EXPECT_EQ(restored->credential(), device->credential());
    // The restored signer is the same key: its packages verify under the old public key.
    auto package = restored->last_resort_key_package();
    ASSERT_TRUE(package);
    EXPECT_EQ(mls::decode_key_package(*package)->leaf_node.signature_key, device->signature_key());
}

TEST(DeviceRestore, EveryDefectIsTheDamagedStateError) {
    auto device = Device::create(as_bytes("bob"));
    ASSERT_TRUE(device);
    ASSERT_TRUE(device->key_packages(1));
    Bytes good = device->export_state();
    // The untouched state has to restore; only then can a refusal below be put down to the change
    // made in that case.
    ASSERT_TRUE(Device::restore(good));

    // The key pair is filed under a key derived from the public key. Restore has to find it from
    // the public key in the state, which is why the cases below vary the key, the value and the
    // public key separately.
    Bytes signer_key = signature_key_pair_key(device->signature_key());
    Bytes signer_value = stored_value(device->storage(), signer_key);
    Bytes other_public_key = *crypto::ed25519_public_key(Bytes(32, 7));
    // This pair encodes and decodes well and names the right public key, but its private half
    // belongs to another one. Only a check that the two halves match can refuse it.
    SignatureKeyPair mismatched{Bytes(32, 8), device->signature_key()};

    // The single-entry state of this device, its entry count raised by one.
    Bytes count_too_large =
        state_bytes(as_bytes("bob"), device->signature_key(), {{signer_key, signer_value}});
    // Offset of the entry count: version (1), identity length (4), "bob" (3), public key length
    // (4) and public key (32) make 44. A different identity here would move it.
    const std::size_t count_at = 1 + 4 + 3 + 4 + 32;
    // The count is big-endian, so its low byte is the fourth, at offset 47. It goes from 1 to 2
    // while one entry is present, and a reader that trusts it runs out of input.
    count_too_large[count_at + 3] += 1;
    // Works on a copy, so good stays intact for the cases built after it.
    auto with_first_byte = [&](std::uint8_t version) {
        Bytes state = good;
        state[0] = version;
        return state;
    };

    struct Case {
        std::string name;
        Bytes state;
    };
    std::vector<Case> cases = {
        {"empty", {}},
        {"version 2", with_first_byte(2)},
        {"version 0", with_first_byte(0)},
        {"one byte appended", concat({good, Bytes{0}})},
        {"count one more than present", count_too_large},
        {"public key not filed",
         state_bytes(as_bytes("bob"), other_public_key, {{signer_key, signer_value}})},
        {"no entries", state_bytes(as_bytes("bob"), device->signature_key(), {})},
        {"undecodable key pair",
         state_bytes(as_bytes("bob"), device->signature_key(), {{signer_key, {1, 2, 3}}})},
        {"key pair with trailing bytes", state_bytes(as_bytes("bob"), device->signature_key(),
                                                     {{signer_key, concat({signer_value, Bytes{0}})}})},
        {"private key of another public key",
         state_bytes(as_bytes("bob"), device->signature_key(),
                     {{signer_key, encode_signature_key_pair(mismatched)}})},
    };
    // Each proper prefix of the good state is tried, so a cut can fall inside a length, inside a
    // value or exactly between two fields. The full length is left out because that state
    // restores.
    for (std::size_t length = 0; length < good.size(); ++length)
        cases.push_back({"truncated to " + std::to_string(length) + " bytes",
                         Bytes(good.begin(), good.begin() + length)});

    for (const Case& c : cases) {
        auto restored = Device::restore(c.state);
        // Stops at the first state that restores, since there would be no error to read on the
        // next line.
        ASSERT_FALSE(restored) << c.name;
        EXPECT_EQ(restored.error().message, kDamaged) << c.name;
    }
}

// The 1-64 byte limit belongs to Device::create. Restore takes the identity as it was saved, so a
// limit added there would turn such states away.
TEST(DeviceRestore, TakesAnyIdentityLength) {
    auto device = Device::create(as_bytes("carol"));
    ASSERT_TRUE(device);
    Bytes signer_key = signature_key_pair_key(device->signature_key());
    Bytes signer_value = stored_value(device->storage(), signer_key);
    // 0 and 65 lie just outside the limit of create, and 300 needs two bytes of the length field
    // (01 2c).
    for (std::size_t length : {0u, 65u, 300u}) {
        auto restored = Device::restore(
            state_bytes(identity_of(length), device->signature_key(), {{signer_key, signer_value}}));
        ASSERT_TRUE(restored) << length;
        EXPECT_EQ(Bytes(restored->identity().begin(), restored->identity().end()), identity_of(length));
    }
}

TEST(DeviceRestore, UnsortedAndRepeatedKeysRestoreAndExportSorted) {
    auto device = Device::create(as_bytes("dave"));
    ASSERT_TRUE(device);
    Bytes signer_key = signature_key_pair_key(device->signature_key());
    Bytes signer_value = stored_value(device->storage(), signer_key);
    const Bytes z = {'z'}, a = {'a'}, ab = {'a', 'b'}, high = {0xff};
    // Six entries, out of order, with "z" given twice: first with value 1, later with value 3.
    Bytes state =
        state_bytes(as_bytes("dave"), device->signature_key(),
                    {{z, {1}}, {high, {9}}, {signer_key, signer_value}, {ab, {2}}, {z, {3}}, {a, {4}}});
    auto restored = Device::restore(state);
    ASSERT_TRUE(restored) << restored.error().message;
    // Six entries were read but five remain, because the second "z" replaces the first. The later
    // value wins.
    EXPECT_EQ(restored->storage().size(), 5u);
    EXPECT_EQ(stored_value(restored->storage(), z), Bytes{3});

    // Sorted bytewise: "a" < "ab" < "signature_key_pair..." < "z" < 0xff.
    Bytes expected = state_bytes(as_bytes("dave"), device->signature_key(),
                                 {{a, {4}}, {ab, {2}}, {signer_key, signer_value}, {z, {3}}, {high, {9}}});
    EXPECT_EQ(restored->export_state(), expected);
}

TEST(DeviceKeyPackages, CountIsCutTo100) {
    struct Case {
        std::uint32_t requested;
        std::size_t made;
    };
    auto device = Device::create(as_bytes("erin"));
    ASSERT_TRUE(device);
    // The cast gives 4294967295, the largest count a caller can ask for. A request of 0 is a
    // success with an empty list, not an error.
    for (Case c : {Case{0, 0}, Case{1, 1}, Case{150, 100}, Case{static_cast<std::uint32_t>(-1), 100}}) {
        // Read anew for each case, because the same device is used throughout and its storage
        // keeps growing: by 0, 1, 100 and 100 entries.
        std::size_t entries_before = device->storage().size();
        auto packages = device->key_packages(c.requested);
        ASSERT_TRUE(packages) << c.requested;
        EXPECT_EQ(packages->size(), c.made) << c.requested;
        EXPECT_EQ(device->storage().size(), entries_before + c.made) << "each package is filed";
        EXPECT_EQ(std::set<Bytes>(packages->begin(), packages->end()).size(), c.made)
            << "packages are distinct";
    }
}

TEST(DeviceKeyPackages, PackagesAreValidWithTheirLifetimeAndFiledKeys) {
    auto device = Device::create(as_bytes("frank"));
    ASSERT_TRUE(device);
    // The two clock readings enclose the making of the packages. The exact second isn't known, so
    // the start of the lifetime is checked against a range, not one value.
    std::uint64_t before = now_seconds();
    auto ordinary = device->key_packages(2);
    auto last_resort = device->last_resort_key_package();
    std::uint64_t after = now_seconds();
    ASSERT_TRUE(ordinary && last_resort);

    struct Case {
        const char* name;
        Bytes encoded;
        bool last_resort;
    };
    for (const Case& c : {Case{"ordinary", (*ordinary)[0], false}, Case{"ordinary", (*ordinary)[1], false},
                          Case{"last resort", *last_resort, true}}) {
        auto package = mls::decode_key_package(c.encoded);
        ASSERT_TRUE(package) << c.name;
        EXPECT_TRUE(mls::validate_key_package(*package, after)) << c.name;
        EXPECT_EQ(package->cipher_suite, 0x0001);
        EXPECT_EQ(mls::is_last_resort(*package), c.last_resort) << c.name;
        EXPECT_EQ(package->leaf_node.credential, mls::basic_credential(as_bytes("frank")));
        EXPECT_TRUE(package->leaf_node.extensions.empty());
        const auto& lifetime = package->leaf_node.lifetime;
        // The lifetime starts 3600 seconds before the moment of making, which lies between before
        // and after, so both bounds are shifted by the same amount.
        EXPECT_GE(lifetime.not_before, before - 3600);
        EXPECT_LE(lifetime.not_before, after - 3600);
        // The clock cancels out in the difference, so the length can be checked exactly: 7'261'200
        // seconds.
        EXPECT_EQ(lifetime.not_after - lifetime.not_before, 3600u + 7'257'600u);

        // The reference is a hash over the encoded package, and the private keys are filed under
        // it. A package encoded differently would give another reference and miss the entry.
        Bytes ref = mls::ref_hash("MLS 1.0 KeyPackage Reference", c.encoded);
        auto entry = device->storage().get(key_package_key(ref));
        ASSERT_TRUE(entry) << c.name;
        auto stored = decode_stored_key_package(*entry);
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->key_package, c.encoded);
        // The stored private keys are checked by deriving their public keys and comparing these
        // with the package. Swapping the init and encryption keys in storage would fail here.
        EXPECT_EQ(*crypto::x25519_public_key(stored->init_private_key), package->init_key);
        EXPECT_EQ(*crypto::x25519_public_key(stored->encryption_private_key),
                  package->leaf_node.encryption_key);
    }
}

} // namespace
} // namespace tw::device

namespace tw::device {
namespace {

TEST(StorageLayout, KeysOfDifferentKindsAndIdsNeverCollide) {
    // The public key and the reference have equal bytes, so only the kind can keep their storage
    // keys apart. Likewise id_a is a prefix of id_ab, which tests ids of different length within
    // one kind.
    const Bytes id_a = {0x01}, id_ab = {0x01, 0x02}, public_key(32, 0x05), ref(32, 0x05);
    const Bytes keys[] = {
        signature_key_pair_key(public_key),        key_package_key(ref),
        group_entry_key(GroupEntry::state, id_a),  group_entry_key(GroupEntry::state, id_ab),
        group_entry_key(GroupEntry::config, id_a), group_entry_key(GroupEntry::pending_commit, id_a),
    };
    // A set drops duplicates, so its size equals the number of keys only if all six differ.
    EXPECT_EQ(std::set<Bytes>(std::begin(keys), std::end(keys)).size(), std::size(keys));
    const std::string expected = "group.state";
    Bytes key = group_entry_key(GroupEntry::state, id_ab);
    // The layout is the kind's name, one zero byte and then the raw id, here "group.state" 00 01
    // 02. Stored entries are found by these bytes, so a change to the layout would lose entries
    // saved earlier.
    EXPECT_EQ(key, concat({as_bytes(expected), Bytes{0x00}, id_ab}));
}

} // namespace
} // namespace tw::device
