// The Device's group methods end to end: several devices, each restored from its exported state
// before every step and exported again after it, as the web client runs them.
#include "device/core_error.h"
#include "device/device.h"
#include "device/group_config.h"
#include "device/storage_layout.h"
#include "mls/framed_content.h"
#include "mls/key_package.h"
#include "mls/mls_message.h"
#include "mls/proposal.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <sys/mman.h>

namespace tw::device {
namespace {

// Returns an owning copy, because as_bytes only gives a view of the caller's characters.
Bytes text(std::string_view value) {
    ByteView bytes = as_bytes(value);
    return Bytes(bytes.begin(), bytes.end());
}

// The group id that the tests share, and the default for Phone::epoch and Phone::members. The
// fixture creates the group under it.
const Bytes kGroup = text("0123456789abcdef");

// A device that lives only as its saved state between steps.
class Phone {
  public:
    explicit Phone(std::string_view identity) : identity_(text(identity)) {
        // The device itself ends with the constructor; only its exported state is kept, as after
        // every later step.
        auto device = Device::create(identity_);
        EXPECT_TRUE(device);
        state_ = device->export_state();
    }

    // One step on a freshly restored device; the state is saved afterwards.
    template <class F> auto step(F&& work) {
        // The state is exported whether or not the work succeeded, so a refused call that altered
        // the device shows up in state(). The work must return a value, which is why calls with
        // nothing to return end in ", 0". Do not start another step on the same phone inside the
        // work: the outer export would overwrite what the inner step saved. Steps on other phones
        // may be nested.
        auto device = Device::restore(state_);
        EXPECT_TRUE(device) << (device ? "" : device.error().message);
        auto result = work(*device);
        state_ = device->export_state();
        return result;
    }

    const Bytes& identity() const { return identity_; }
    Bytes key() {
        return step([](Device& d) { return d.signature_key(); });
    }
    Bytes key_package() {
        // Making the package inside a step matters: the phone that later joins with it is restored
        // from the state exported after the package was made.
        return step([](Device& d) { return std::move(d.key_packages(1).value().front()); });
    }
    std::uint64_t epoch(const Bytes& group = kGroup) {
        return step([&](Device& d) { return d.epoch(group).value(); });
    }
    std::vector<Member> members(const Bytes& group = kGroup) {
        return step([&](Device& d) { return d.member_keys(group).value(); });
    }
    ProcessResult process(const Bytes& message) {
        // A refusal is recorded as a test failure, and a default result is returned so that the
        // test can go on. Tests that expect a refusal therefore call Device::process through step
        // instead.
        return step([&](Device& d) {
            auto result = d.process(message);
            EXPECT_TRUE(result) << (result ? "" : result.error().message);
            return result.value_or(ProcessResult{});
        });
    }
    // This refers to the live state, which the next step replaces. A comparison of before and
    // after must copy it first.
    Bytes& state() { return state_; }

  private:
    Bytes identity_;
    Bytes state_;
};

std::vector<Bytes> identities(const std::vector<Member>& members) {
    // The order of the member list is kept, so comparing the result also pins the order in which
    // the device reports its members.
    std::vector<Bytes> out;
    for (const Member& member : members)
        out.push_back(member.identity);
    return out;
}

std::string error_of(const auto& result) {
    // Success gives a marker text rather than an empty string, so a call that should have been
    // refused fails the comparison with a readable message.
    return result ? std::string("(succeeded)") : result.error().message;
}

// alice makes the group and adds bob; both hold it at epoch 1.
struct TwoMembers : ::testing::Test {
    Phone alice{"alice"};
    Phone bob{"bob"};

    void SetUp() override {
        // value() throws if the call failed. The comma operator then gives step a value to return,
        // since creating a group yields nothing that is needed here.
        alice.step([](Device& d) { return d.create_group(kGroup).value(), 0; });
        // The package has to exist before alice can add bob. She must then merge her own commit to
        // enter the new epoch, while bob enters it through the Welcome.
        Bytes package = bob.key_package();
        AddedMembers added = alice.step([&](Device& d) {
            return d.add_members(kGroup, {&package, 1}).value();
        });
        // A new group starts at epoch 0 and each commit raises it by one, so the add brings it to
        // 1. The tests count on from there.
        EXPECT_EQ(alice.step([](Device& d) { return d.merge_pending_commit(kGroup).value(); }), 1u);
        EXPECT_EQ(bob.step([&](Device& d) { return d.join(added.welcome).value(); }), kGroup);
    }

    Bytes send(Phone& from, std::string_view plaintext) {
        // Encrypting uses up a message key of the sender, and the step saves that progress. Two
        // sends of the same text therefore give different messages.
        return from.step([&](Device& d) { return d.encrypt(kGroup, as_bytes(plaintext)).value(); });
    }
};

TEST_F(TwoMembers, ApplicationMessagesTravelBothWaysWithTheirSender) {
    // The pairs hold pointers, so both rounds work on the fixture's own phones and carry their
    // saved state forward.
    for (auto [from, to] : {std::pair{&alice, &bob}, std::pair{&bob, &alice}}) {
        ProcessResult got = to->process(send(*from, "hello"));
        EXPECT_EQ(got.kind, ProcessedKind::application);
        EXPECT_EQ(got.group_id, kGroup);
        EXPECT_EQ(got.plaintext, text("hello"));
        EXPECT_EQ(got.sender, from->identity());
        EXPECT_EQ(got.sender_key, from->key());
        // The identity and the key must match in the same list entry. Checking them apart would
        // also accept one member's name with another member's key.
        bool listed = false;
        for (const Member& member : to->members())
            listed |= member.identity == got.sender && member.signature_key == got.sender_key;
        EXPECT_TRUE(listed);
    }
}

TEST_F(TwoMembers, PendingCommitIsInvisibleUntilMergedAndDiscardDropsIt) {
    Phone carol("carol");
    Bytes package = carol.key_package();
    // The returned commit and Welcome are dropped, so nobody else learns of this change and alice
    // is free to discard it.
    alice.step([&](Device& d) { return d.add_members(kGroup, {&package, 1}).value(); });
    EXPECT_EQ(alice.epoch(), 1u);
    EXPECT_EQ(identities(alice.members()), (std::vector{text("alice"), text("bob")}));

    alice.step([](Device& d) { return d.discard_pending_commit(kGroup).value(), 0; });
    EXPECT_EQ(alice.epoch(), 1u);
    // With nothing pending, a merge succeeds and reports the current epoch. The discarded commit
    // must not be applied here.
    EXPECT_EQ(alice.step([](Device& d) { return d.merge_pending_commit(kGroup).value(); }), 1u);
    EXPECT_EQ(identities(alice.members()), (std::vector{text("alice"), text("bob")}));

    // After a discard alice can still talk to bob in the epoch both hold.
    EXPECT_EQ(bob.process(send(alice, "still here")).plaintext, text("still here"));

    // The same package serves again, because carol never joined with it. This time the commit is
    // merged and delivered.
    AddedMembers added = alice.step([&](Device& d) { return d.add_members(kGroup, {&package, 1}).value(); });
    EXPECT_EQ(alice.step([](Device& d) { return d.merge_pending_commit(kGroup).value(); }), 2u);
    EXPECT_EQ(identities(alice.members()), (std::vector{text("alice"), text("bob"), text("carol")}));
    // A receiver enters the new epoch as soon as it processes the commit; only the member who made
    // the commit has to merge it.
    ProcessResult commit = bob.process(added.commit);
    EXPECT_EQ(commit.kind, ProcessedKind::commit);
    EXPECT_EQ(commit.epoch, 2u);
    EXPECT_EQ(bob.epoch(), 2u);
    EXPECT_EQ(carol.step([&](Device& d) { return d.join(added.welcome).value(); }), kGroup);
    // The sender is bob and not alice, which shows that the device that processed the commit and
    // the one that joined by Welcome hold the same epoch keys.
    EXPECT_EQ(carol.process(send(bob, "welcome")).plaintext, text("welcome"));
}

TEST_F(TwoMembers, ASecondCommitWaitsForThePendingOne) {
    Phone carol("carol");
    Bytes package = carol.key_package();
    alice.step([&](Device& d) { return d.add_members(kGroup, {&package, 1}).value(); });
    Bytes bob_key = bob.key();
    // The key is valid and bob is a member, so only the add that is still pending stands in the
    // way.
    EXPECT_FALSE(alice.step([&](Device& d) { return d.remove_members(kGroup, {&bob_key, 1}); }));
    // The refused removal must leave the earlier commit in place: merging it still moves the group
    // from 1 to 2.
    EXPECT_EQ(alice.step([](Device& d) { return d.merge_pending_commit(kGroup).value(); }), 2u);
}

TEST_F(TwoMembers, AnotherMembersCommitSupersedesThePendingOne) {
    Phone carol("carol");
    Phone dave("dave");
    Bytes carol_package = carol.key_package();
    Bytes dave_package = dave.key_package();
    // Both alice and bob now commit from epoch 1. Only one of these commits can become epoch 2,
    // and here it is bob's.
    alice.step([&](Device& d) { return d.add_members(kGroup, {&carol_package, 1}).value(); });
    AddedMembers by_bob = bob.step([&](Device& d) {
        return d.add_members(kGroup, {&dave_package, 1}).value();
    });
    bob.step([](Device& d) { return d.merge_pending_commit(kGroup).value(); });

    EXPECT_EQ(alice.process(by_bob.commit).epoch, 2u);
    // alice's commit was for epoch 1: merging it now must not take the group back there.
    EXPECT_EQ(alice.step([](Device& d) { return d.merge_pending_commit(kGroup).value(); }), 2u);
    // The list shows whose commit won: dave from bob's commit is present and carol from alice's is
    // not.
    EXPECT_EQ(identities(alice.members()), (std::vector{text("alice"), text("bob"), text("dave")}));
    // Equal epoch numbers alone would not prove agreement. Decrypting a message from alice shows
    // that bob holds the same keys.
    EXPECT_EQ(bob.process(send(alice, "same epoch")).plaintext, text("same epoch"));
}

TEST_F(TwoMembers, RemovalTakesOnlyOtherMembersAndTheRemovedDeviceIsShutOut) {
    Phone carol("carol");
    Bytes package = carol.key_package();
    AddedMembers added = alice.step([&](Device& d) { return d.add_members(kGroup, {&package, 1}).value(); });
    alice.step([](Device& d) { return d.merge_pending_commit(kGroup).value(); });
    bob.process(added.commit);
    carol.step([&](Device& d) { return d.join(added.welcome).value(); });

    const Bytes own = alice.key();
    const Bytes unknown(32, 0x42);
    // The cases are alice's own key, a key that no member has, and an empty list. None of them
    // leaves another member to remove, so they share one error.
    for (const std::vector<Bytes>& keys : std::vector<std::vector<Bytes>>{{own}, {unknown}, {}}) {
        EXPECT_EQ(error_of(alice.step([&](Device& d) { return d.remove_members(kGroup, keys); })),
                  kNoSuchMembers);
        // No pending commit was made: a merge leaves the epoch.
        EXPECT_EQ(alice.step([](Device& d) { return d.merge_pending_commit(kGroup).value(); }), 2u);
    }

    // In a mixed list the caller's own key and the unknown one are skipped. Only carol is removed,
    // and the call succeeds.
    std::vector<Bytes> keys{own, carol.key(), unknown};
    Bytes commit = alice.step([&](Device& d) { return d.remove_members(kGroup, keys).value(); });
    // The add made epoch 2 and this removal makes 3, so none of the three refused calls above used
    // up an epoch.
    EXPECT_EQ(alice.step([](Device& d) { return d.merge_pending_commit(kGroup).value(); }), 3u);
    EXPECT_EQ(identities(alice.members()), (std::vector{text("alice"), text("bob")}));
    EXPECT_EQ(bob.process(commit).epoch, 3u);

    // The removed device can still process the commit that removes it, and that is how it learns
    // of its removal.
    ProcessResult removed = carol.process(commit);
    EXPECT_EQ(removed.kind, ProcessedKind::commit);
    // The removed device's view is that of the commit's epoch, without itself.
    EXPECT_EQ(removed.epoch, 3u);
    EXPECT_EQ(carol.epoch(), 3u);
    EXPECT_EQ(identities(carol.members()), (std::vector{text("alice"), text("bob")}));
    // The group stays stored and can still be asked for its epoch and members, but whatever needs
    // an active membership is refused.
    EXPECT_FALSE(carol.step([](Device& d) { return d.group_info(kGroup); }));
    EXPECT_FALSE(carol.step([](Device& d) { return d.export_secret(kGroup, "a", 32); }));
    EXPECT_FALSE(carol.step([](Device& d) { return d.merge_pending_commit(kGroup); }));
    EXPECT_FALSE(carol.step([](Device& d) { return d.encrypt(kGroup, as_bytes("x")); }));
    // The message is sent inside carol's step, which is fine because only bob's phone takes a step
    // there. It belongs to epoch 3, whose keys carol does not have.
    EXPECT_FALSE(carol.step([&](Device& d) { return d.process(send(bob, "not for carol")); }));
}

TEST_F(TwoMembers, EveryMemberExportsTheSameSecretInAnEpoch) {
    auto secret = [](Phone& phone) {
        return phone.step([](Device& d) { return d.export_secret(kGroup, "a", 64).value(); });
    };
    Bytes at_alice = secret(alice);
    EXPECT_EQ(at_alice.size(), 64u);
    EXPECT_EQ(at_alice, secret(bob));
    // The label goes into the derivation, so another label of the same length gives an unrelated
    // secret in the same epoch.
    EXPECT_NE(alice.step([](Device& d) { return d.export_secret(kGroup, "b", 64).value(); }), at_alice);

    Phone carol("carol");
    Bytes package = carol.key_package();
    AddedMembers added = alice.step([&](Device& d) { return d.add_members(kGroup, {&package, 1}).value(); });
    alice.step([](Device& d) { return d.merge_pending_commit(kGroup).value(); });
    bob.process(added.commit);
    carol.step([&](Device& d) { return d.join(added.welcome).value(); });
    // A new epoch changes the secret even for the same label and length. carol was not there in
    // epoch 1, yet she must derive the same value as the others in epoch 2.
    EXPECT_NE(secret(alice), at_alice);
    EXPECT_EQ(secret(alice), secret(bob));
    EXPECT_EQ(secret(alice), secret(carol));
}

TEST_F(TwoMembers, ExternalJoinAndRejoin) {
    Bytes info = alice.step([](Device& d) { return d.group_info(kGroup).value(); });
    // An external join is refused while the device is still an active member, even though the
    // group info itself is valid.
    EXPECT_EQ(error_of(bob.step([&](Device& d) { return d.join_external(info); })), kUnreadableMessage);

    Phone dave("dave");
    ExternalJoin joined = dave.step([&](Device& d) { return d.join_external(info).value(); });
    EXPECT_EQ(joined.group_id, kGroup);
    // The joiner is in the new epoch at once and has nothing pending. The merge below therefore
    // just reports 2 again.
    EXPECT_EQ(dave.epoch(), 2u);
    EXPECT_EQ(dave.step([](Device& d) { return d.merge_pending_commit(kGroup).value(); }), 2u);
    // The external commit reaches each existing member in the ordinary way and takes each from
    // epoch 1 to 2.
    EXPECT_EQ(alice.process(joined.commit).epoch, 2u);
    EXPECT_EQ(bob.process(joined.commit).epoch, 2u);
    EXPECT_EQ(alice.process(send(dave, "joined")).sender, text("dave"));

    // bob forgets the group and comes back: his old leaf goes in the same commit.
    info = alice.step([](Device& d) { return d.group_info(kGroup).value(); });
    bob.step([](Device& d) { return d.forget_group(kGroup).value(), 0; });
    // This uses the group info fetched again above, which describes epoch 2. The earlier one
    // describes epoch 1 and no longer fits the group.
    ExternalJoin rejoined = bob.step([&](Device& d) { return d.join_external(info).value(); });
    EXPECT_EQ(bob.epoch(), 3u);
    EXPECT_EQ(alice.process(rejoined.commit).epoch, 3u);
    EXPECT_EQ(dave.process(rejoined.commit).epoch, 3u);
    for (Phone* phone : {&alice, &bob, &dave}) {
        std::vector<Member> members = phone->members();
        // bob's key must appear exactly once among three members. If his old leaf had stayed, the
        // key would be listed twice and the count would be 4.
        EXPECT_EQ(std::count_if(members.begin(), members.end(),
                                [&](const Member& m) { return m.signature_key == bob.key(); }),
                  1);
        EXPECT_EQ(members.size(), 3u);
    }
    EXPECT_EQ(dave.process(send(bob, "back")).plaintext, text("back"));
}

TEST_F(TwoMembers, AWelcomeReplacesAGroupTheDeviceWasRemovedFrom) {
    Bytes bob_key = bob.key();
    Bytes removal = alice.step([&](Device& d) { return d.remove_members(kGroup, {&bob_key, 1}).value(); });
    alice.step([](Device& d) { return d.merge_pending_commit(kGroup).value(); });
    // bob processes his own removal, so the group stays on his device but is no longer active. He
    // does not forget it before the Welcome arrives.
    bob.process(removal);

    Bytes package = bob.key_package();
    AddedMembers added = alice.step([&](Device& d) { return d.add_members(kGroup, {&package, 1}).value(); });
    // The fixture leaves epoch 1, the removal makes 2 and adding bob again makes 3.
    EXPECT_EQ(alice.step([](Device& d) { return d.merge_pending_commit(kGroup).value(); }), 3u);
    EXPECT_EQ(bob.step([&](Device& d) { return d.join(added.welcome).value(); }), kGroup);
    EXPECT_EQ(bob.epoch(), 3u);
    EXPECT_EQ(bob.process(send(alice, "again")).plaintext, text("again"));
}

TEST_F(TwoMembers, AWelcomeIntoAGroupTheDeviceIsStillInIsRefusedAndChangesNothing) {
    Phone carol("carol");
    Bytes ordinary = carol.key_package();
    // Two kinds of package are needed. A last-resort one can open its Welcome again, so the
    // repeated join below is refused because the group exists and not because a key is missing.
    // The ordinary one goes into the foreign group.
    Bytes last_resort = carol.step([](Device& d) { return d.last_resort_key_package().value(); });
    AddedMembers added = alice.step([&](Device& d) {
        return d.add_members(kGroup, {&last_resort, 1}).value();
    });
    alice.step([](Device& d) { return d.merge_pending_commit(kGroup).value(); });
    carol.step([&](Device& d) { return d.join(added.welcome).value(); });
    Phone dave("dave");
    Bytes dave_package = dave.key_package();
    AddedMembers dave_added = alice.step([&](Device& d) {
        return d.add_members(kGroup, {&dave_package, 1}).value();
    });
    alice.step([](Device& d) { return d.merge_pending_commit(kGroup).value(); });
    // carol moves on to epoch 3, so accepting the Welcome for epoch 2 once more would visibly take
    // her back.
    EXPECT_EQ(carol.process(dave_added.commit).epoch, 3u);

    // Anyone holding one of carol's key packages can make a group with the same id.
    Phone mallory("mallory");
    mallory.step([](Device& d) { return d.create_group(kGroup).value(), 0; });
    Bytes foreign = mallory.step([&](Device& d) {
                               return d.add_members(kGroup, {&ordinary, 1}).value();
                           })
                        .welcome;

    const std::pair<const char*, Bytes> cases[] = {{"the same Welcome again", added.welcome},
                                                   {"a foreign group of the same id", foreign}};
    for (const auto& [name, welcome] : cases) {
        SCOPED_TRACE(name);
        // This is a copy, since the step below replaces the state it is compared with.
        const Bytes before = carol.state();
        EXPECT_EQ(error_of(carol.step([&](Device& d) { return d.join(welcome); })),
                  "a group with this id already exists");
        // Comparing the whole state covers more than the group: a key package used up by the
        // refused join would show here too.
        EXPECT_EQ(carol.state(), before);
        EXPECT_EQ(carol.epoch(), 3u);
    }
    // The ordinary key package was not consumed: it still joins another group.
    const Bytes other(16, 0x77);
    alice.step([&](Device& d) { return d.create_group(other).value(), 0; });
    Bytes welcome = alice.step([&](Device& d) {
                             return d.add_members(other, {&ordinary, 1}).value();
                         })
                        .welcome;
    // A refused join gives empty bytes, which differ from the id, so the test reports a mismatch
    // instead of throwing.
    EXPECT_EQ(carol.step([&](Device& d) { return d.join(welcome); }).value_or(Bytes{}), other);
    // The foreign group had the same id but other keys. Reading alice's message proves that carol
    // still holds the original group.
    EXPECT_EQ(carol.process(send(alice, "still the same group")).plaintext, text("still the same group"));
}

TEST_F(TwoMembers, AWelcomeConsumesAnOrdinaryKeyPackageButNotALastResortOne) {
    Phone carol("carol");
    struct Case {
        Bytes package;
        bool usable_twice;
    };
    const Case cases[] = {{carol.key_package(), false},
                          {carol.step([](Device& d) { return d.last_resort_key_package().value(); }), true}};
    std::uint8_t next_group = 0;
    for (const Case& c : cases) {
        for (bool first : {true, false}) {
            // The id is a new fill byte in each round, from 1 to 4. A second join with the same
            // package can therefore not be refused because its group already exists.
            const Bytes group(16, ++next_group);
            alice.step([&](Device& d) { return d.create_group(group).value(), 0; });
            AddedMembers added = alice.step([&](Device& d) {
                return d.add_members(group, {&c.package, 1}).value();
            });
            auto joined = carol.step([&](Device& d) { return d.join(added.welcome); });
            // The ordinary package is expected to work, then fail; the last-resort one works both
            // times. alice can add with a spent package, because only carol's device knows that it
            // is spent.
            EXPECT_EQ(joined.has_value(), first || c.usable_twice) << error_of(joined);
        }
    }
}

TEST_F(TwoMembers, APlaintextTooLargeToFrameIsRefused) {
    // 2^30 bytes: its length no longer fits a varint. Mapped, not written, so no memory is spent on it.
    const std::size_t size = std::size_t{1} << 30;
    void* mapped = mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    // Stops before a view is built over an address that was not mapped.
    ASSERT_NE(mapped, MAP_FAILED);
    const ByteView huge(static_cast<const std::uint8_t*>(mapped), size);
    EXPECT_EQ(error_of(alice.step([&](Device& d) { return d.encrypt(kGroup, huge); })),
              "message too large to send");
    // The view points into this mapping, so it is released only after the step that used it has
    // ended.
    munmap(mapped, size);
    // A refusal for size must not damage the sending side: the next message still goes through.
    EXPECT_EQ(bob.process(send(alice, "small")).plaintext, text("small"));
}

TEST_F(TwoMembers, AFailingMessageChangesNothing) {
    Bytes first = send(alice, "first");
    // A copy, because the failed step below exports its state again.
    Bytes before = bob.state();
    Bytes tampered = first;
    tampered[tampered.size() - 1] ^= 1;
    // Called through step rather than Phone::process, which would count the refusal as a test
    // failure.
    EXPECT_FALSE(bob.step([&](Device& d) { return d.process(tampered); }));
    EXPECT_EQ(bob.state(), before);
    // The untouched message still decrypts, so the failed attempt did not use up its key.
    EXPECT_EQ(bob.process(first).plaintext, text("first"));
    // Its key is used up, and no past epoch is kept.
    EXPECT_FALSE(bob.step([&](Device& d) { return d.process(first); }));
}

TEST_F(TwoMembers, AMessageOfAnEarlierEpochIsRefused) {
    // Encrypted in epoch 1 but delivered only after bob has moved to epoch 2.
    Bytes old = send(alice, "old");
    Phone carol("carol");
    Bytes package = carol.key_package();
    AddedMembers added = alice.step([&](Device& d) { return d.add_members(kGroup, {&package, 1}).value(); });
    alice.step([](Device& d) { return d.merge_pending_commit(kGroup).value(); });
    bob.process(added.commit);
    auto refused = bob.step([&](Device& d) { return d.process(old); });
    // The error text is read only once the call is known to have failed. It must differ from the
    // text for unreadable bytes, since the message is well formed and merely too old.
    ASSERT_FALSE(refused);
    EXPECT_NE(refused.error().message, kUnreadableMessage);
}

TEST_F(TwoMembers, AnOlderConfigurationIsReplacedBeforeTheFirstMessage) {
    const Bytes config_key = group_entry_key(GroupEntry::config, kGroup);
    GroupJoinConfig older;
    older.incoming = WireFormatPolicy::always_ciphertext;
    // Writes the entry straight into storage, bypassing the group methods. The step exports it, so
    // the next restored device finds this older configuration.
    alice.step([&](Device& d) { return d.storage().put(config_key, encode_group_config(older)), 0; });

    // The replaced configuration's sender ratchet already applies to the first message: with the
    // older one (no skipping, nothing out of order) a later message before an earlier one fails.
    GroupJoinConfig strict;
    strict.incoming = WireFormatPolicy::always_ciphertext;
    strict.sender_ratchet = mls::SenderRatchetConfig{0, 0};
    bob.step([&](Device& d) { return d.storage().put(config_key, encode_group_config(strict)), 0; });
    Bytes earlier = send(alice, "earlier");
    Bytes later = send(alice, "later");
    // The later message comes first, so bob must skip a key and keep it for the earlier one. The
    // stored limits of zero would allow neither.
    EXPECT_EQ(bob.process(later).plaintext, text("later"));
    EXPECT_EQ(bob.process(earlier).plaintext, text("earlier"));

    Phone dave("dave");
    Bytes info = bob.step([](Device& d) { return d.group_info(kGroup).value(); });
    ExternalJoin joined = dave.step([&](Device& d) { return d.join_external(info).value(); });
    // alice's stored policy accepted only encrypted messages and would have refused this one, so
    // processing it shows that the policy was replaced first.
    EXPECT_EQ(alice.process(joined.commit).epoch, 2u); // a PublicMessage
    Bytes stored = alice.step([&](Device& d) {
        // The bytes are copied out because the device, and its storage with it, ends with the
        // step.
        auto value = d.storage().get(config_key);
        return Bytes(value->begin(), value->end());
    });
    // The default configuration must have been written back to storage and not only used in
    // memory.
    EXPECT_EQ(stored, encode_group_config(GroupJoinConfig{}));
}

TEST_F(TwoMembers, KeyPackageOwnerNamesItsLeaf) {
    Phone carol("carol");
    Bytes package = carol.key_package();
    // Reading the owner needs no membership: carol is in no group here, and the answer comes from
    // the package alone.
    Member owner = alice.step([&](Device& d) { return d.key_package_owner(package).value(); });
    EXPECT_EQ(owner.identity, text("carol"));
    EXPECT_EQ(owner.signature_key, carol.key());
}

TEST_F(TwoMembers, ForgetGroupRemovesEveryEntryAndForgettingAgainSucceeds) {
    Phone carol("carol");
    Bytes package = carol.key_package();
    // The add is left unmerged on purpose, so that a pending commit is stored as well and all
    // three kinds of entry have something to remove.
    alice.step([&](Device& d) { return d.add_members(kGroup, {&package, 1}).value(); });
    alice.step([](Device& d) { return d.forget_group(kGroup).value(), 0; });
    alice.step([](Device& d) {
        // Looks up each entry under its own storage key, so a leftover is found whatever the group
        // methods would report.
        for (GroupEntry entry : {GroupEntry::state, GroupEntry::config, GroupEntry::pending_commit})
            EXPECT_FALSE(d.storage().get(group_entry_key(entry, kGroup)));
        return 0;
    });
    // Forgetting is repeatable: a group that is already gone counts as success, while asking for
    // its epoch is an error.
    EXPECT_TRUE(alice.step([](Device& d) { return d.forget_group(kGroup); }));
    EXPECT_EQ(error_of(alice.step([](Device& d) { return d.epoch(kGroup); })), kUnknownGroup);
}

// Refusals: each case runs on alice holding the group with bob, and must leave her state as it was.
struct Refusal {
    // It becomes part of the test's name, so it must be unique and use only letters, digits and
    // underscores.
    std::string name;
    // Returns the text of the error, or the marker of error_of if the call succeeded. It gets a
    // copy of alice's device and the fixture, from which it takes bob as a second party.
    std::function<std::string(Device& alice, TwoMembers& group)> call;
    std::string_view expected; // empty: any text of the library other than the core's own
};

template <class R> std::string err(const R& result) {
    return error_of(result);
}

Bytes wrapped_key_package(const Bytes& bare) {
    // Puts the bare package into the general MLSMessage framing. The bytes are valid in that form,
    // but key_package_owner takes only the bare one.
    return mls::encode_mls_message(mls::MlsMessage{mls::decode_key_package(bare).value()});
}

// Works on its own copy of the bytes. The result is a valid encoding followed by one extra byte,
// which is refused only if the decoder insists on reading its input to the end.
Bytes with_byte(Bytes bytes) {
    bytes.push_back(0);
    return bytes;
}

// An id of sixteen bytes, like kGroup, that alice's device does not hold. Refusals then come from
// the lookup and not from the id's form.
const Bytes kUnknown = text("no-such-group-00");

// A new member's proposal to join (sender type new_member_proposal), signed by the joiner.
Bytes external_join_proposal(const Bytes& key_package, const mls::SignatureKey& key, ByteView context) {
    mls::FramedContent content;
    content.group_id = kGroup;
    // The epoch in which the fixture leaves the group, so the proposal is not refused as outdated.
    content.epoch = 1;
    content.sender = mls::Sender{mls::SenderType::new_member_proposal, 0};
    content.content_type = mls::ContentType::proposal;
    content.body =
        mls::encode_proposal(mls::Proposal{mls::AddProposal{mls::decode_key_package(key_package).value()}});
    // The signature covers the group context as well, so the caller must pass the context of the
    // current epoch. The content is moved away here, and the message below takes it from the
    // signed result.
    mls::AuthenticatedContent signed_content =
        mls::sign_framed_content(mls::WireFormat::public_message, std::move(content), key, context).value();
    mls::PublicMessage message;
    message.content = signed_content.content;
    message.auth = signed_content.auth;
    Bytes encoded = mls::encode_mls_message(mls::MlsMessage{std::move(message)});
    EXPECT_TRUE(mls::decode_mls_message(encoded)); // refused for what it is, not as unreadable bytes
    return encoded;
}

std::vector<Refusal> refusals() {
    // The lambdas capture nothing and run only inside the test, where they get everything from
    // their two arguments. Cases marked with an empty text are inputs that decode properly and
    // fail further on.
    return {
        {"process_welcome",
         [](Device& d, TwoMembers& g) {
             Phone carol("carol");
             Bytes package = carol.key_package();
             // bob makes the commit only to obtain a genuine Welcome. His pending commit does not
             // disturb other cases, since each starts from a fresh fixture.
             Bytes welcome = g.bob.step([&](Device& b) {
                 return b.add_members(kGroup, {&package, 1}).value().welcome;
             });
             return err(d.process(welcome));
         },
         kUnreadableMessage},
        {"process_group_info",
         [](Device& d, TwoMembers&) { return err(d.process(d.group_info(kGroup).value())); },
         kUnreadableMessage},
        {"process_key_package",
         [](Device& d, TwoMembers& g) { return err(d.process(wrapped_key_package(g.bob.key_package()))); },
         kUnreadableMessage},
        {"process_random_bytes", [](Device& d, TwoMembers&) { return err(d.process(Bytes(64, 0x5a))); },
         kUnreadableMessage},
        {"process_empty", [](Device& d, TwoMembers&) { return err(d.process(Bytes{})); }, kUnreadableMessage},
        {"process_appended_byte",
         [](Device& d, TwoMembers& g) { return err(d.process(with_byte(g.send(g.bob, "x")))); },
         kUnreadableMessage},
        {"process_other_group",
         [](Device& d, TwoMembers&) {
             // eve has a real group under the unknown id, so the message is well formed and only
             // the lookup of its group can fail.
             Phone eve("eve");
             eve.step([](Device& e) { return e.create_group(kUnknown).value(), 0; });
             return err(
                 d.process(eve.step([](Device& e) { return e.encrypt(kUnknown, as_bytes("x")).value(); })));
         },
         kUnknownGroup},
        {"process_forged",
         [](Device& d, TwoMembers& g) {
             Bytes message = g.send(g.bob, "x");
             // The changed byte lies inside the message body and leaves the framing readable. The
             // refusal must therefore not be the one for unreadable bytes.
             message[message.size() - 20] ^= 1;
             return err(d.process(message));
         },
         ""},
        {"process_external_join_proposal",
         [](Device& d, TwoMembers& g) {
             Phone carol("carol");
             Bytes package = carol.key_package();
             // carol signs with her own key, the one in her package, and bob's group info supplies
             // the real group context. What remains to refuse is the kind of proposal itself.
             SignatureKeyPair pair = carol.step([](Device& c) { return c.signer(); });
             mls::GroupInfo info = std::get<mls::GroupInfo>(
                 mls::decode_mls_message(g.bob.step([](Device& b) { return b.group_info(kGroup).value(); }))
                     .value()
                     .body);
             return err(d.process(external_join_proposal(package, {pair.private_key, pair.public_key},
                                                         mls::encode_group_context(info.group_context))));
         },
         kUnreadableMessage},
        {"join_not_a_welcome",
         [](Device& d, TwoMembers&) { return err(d.join(d.group_info(kGroup).value())); },
         kUnreadableMessage},
        {"join_garbage", [](Device& d, TwoMembers&) { return err(d.join(Bytes(10, 1))); },
         kUnreadableMessage},
        {"join_external_not_a_group_info",
         [](Device& d, TwoMembers& g) { return err(d.join_external(g.send(g.bob, "x"))); },
         kUnreadableMessage},
        {"join_external_appended_byte",
         [](Device& d, TwoMembers& g) {
             return err(d.join_external(
                 with_byte(g.bob.step([](Device& b) { return b.group_info(kGroup).value(); }))));
         },
         kUnreadableMessage},
        {"key_package_owner_appended_byte",
         [](Device& d, TwoMembers& g) { return err(d.key_package_owner(with_byte(g.bob.key_package()))); },
         kUnreadableMessage},
        {"key_package_owner_wrapped",
         [](Device& d, TwoMembers& g) {
             return err(d.key_package_owner(wrapped_key_package(g.bob.key_package())));
         },
         kUnreadableMessage},
        {"key_package_owner_bad_signature",
         [](Device& d, TwoMembers& g) {
             // The last byte belongs to the signature at the end of the package. Changing it keeps
             // the encoding valid, so the check of the signature is what fails.
             Bytes package = g.bob.key_package();
             package[package.size() - 1] ^= 1;
             return err(d.key_package_owner(package));
         },
         ""},
        {"add_members_bad_second_package",
         [](Device& d, TwoMembers& g) {
             // The first package is good and only the second is broken. One bad package must
             // refuse the whole call, with no commit left behind for the first.
             std::vector<Bytes> packages{g.bob.key_package(), with_byte(g.bob.key_package())};
             return err(d.add_members(kGroup, packages));
         },
         kUnreadableMessage},
        {"add_members_invalid_package",
         [](Device& d, TwoMembers& g) {
             Bytes package = g.bob.key_package();
             package[package.size() - 1] ^= 1;
             return err(d.add_members(kGroup, {&package, 1}));
         },
         ""},
        {"create_existing_group", [](Device& d, TwoMembers&) { return err(d.create_group(kGroup)); }, ""},
        {"export_empty_label", [](Device& d, TwoMembers&) { return err(d.export_secret(kUnknown, "", 16)); },
         kBadExportRequest},
        {"export_long_label",
         [](Device& d, TwoMembers&) { return err(d.export_secret(kUnknown, std::string(65, 'a'), 16)); },
         kBadExportRequest},
        {"export_length_zero", [](Device& d, TwoMembers&) { return err(d.export_secret(kUnknown, "a", 0)); },
         kBadExportRequest},
        {"export_length_65", [](Device& d, TwoMembers&) { return err(d.export_secret(kUnknown, "a", 65)); },
         kBadExportRequest},
        {"export_unknown_group",
         [](Device& d, TwoMembers&) { return err(d.export_secret(kUnknown, "a", 64)); }, kUnknownGroup},
        {"epoch_unknown", [](Device& d, TwoMembers&) { return err(d.epoch(kUnknown)); }, kUnknownGroup},
        {"members_unknown", [](Device& d, TwoMembers&) { return err(d.member_keys(kUnknown)); },
         kUnknownGroup},
        {"encrypt_unknown", [](Device& d, TwoMembers&) { return err(d.encrypt(kUnknown, as_bytes("x"))); },
         kUnknownGroup},
        {"group_info_unknown", [](Device& d, TwoMembers&) { return err(d.group_info(kUnknown)); },
         kUnknownGroup},
        {"merge_unknown", [](Device& d, TwoMembers&) { return err(d.merge_pending_commit(kUnknown)); },
         kUnknownGroup},
        {"discard_unknown", [](Device& d, TwoMembers&) { return err(d.discard_pending_commit(kUnknown)); },
         kUnknownGroup},
        {"add_unknown",
         [](Device& d, TwoMembers& g) {
             // The package is valid, which leaves the unknown group as the only reason to refuse.
             Bytes package = g.bob.key_package();
             return err(d.add_members(kUnknown, {&package, 1}));
         },
         kUnknownGroup},
        {"remove_unknown",
         [](Device& d, TwoMembers& g) {
             Bytes key = g.bob.key();
             return err(d.remove_members(kUnknown, {&key, 1}));
         },
         kUnknownGroup},
    };
}

// Inherits the fixture, so each table entry runs with its own newly made alice, bob and group.
struct Refusals : TwoMembers, ::testing::WithParamInterface<Refusal> {};

TEST_P(Refusals, FailWithTheirTextAndChangeNothing) {
    const Refusal& refusal = GetParam();
    // Build what the case needs first; only the refused call runs on a device whose state is compared.
    Bytes before;
    std::string got = alice.step([&](Device& d) {
        // The case works on a copy restored from alice's state, so neither her device nor her
        // saved state can be altered by it. The state to compare with is exported from the copy
        // itself.
        Device copy = Device::restore(d.export_state()).value();
        before = copy.export_state();
        std::string text = refusal.call(copy, *this);
        // This also covers the calls that a case makes on the copy to build its input, such as
        // group_info: they must not change the state either.
        EXPECT_EQ(copy.export_state(), before);
        return text;
    });
    // Without an exact text, the call must still have failed, and with none of the core's four own
    // texts. A case that fails too early, as unreadable bytes for instance, is caught this way.
    if (refusal.expected.empty()) {
        EXPECT_NE(got, "(succeeded)");
        for (std::string_view own : {kUnreadableMessage, kUnknownGroup, kNoSuchMembers, kBadExportRequest})
            EXPECT_NE(got, own);
    } else {
        EXPECT_EQ(got, refusal.expected);
    }
}

// The last argument turns the entry's name into the test's suffix, so a failure names its case,
// for example process_empty, instead of an index.
INSTANTIATE_TEST_SUITE_P(Table, Refusals, ::testing::ValuesIn(refusals()),
                         [](const auto& info) { return info.param.name; });

} // namespace
} // namespace tw::device
