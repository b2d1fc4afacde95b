// Groups of several members through the state object: adds with Welcome, application messages,
// removes, external joins (also a rejoin), storage round trips, and the commits a member must refuse.
#include "crypto/primitives.h"
#include "mls/group.h"
#include "mls/group_context_extensions.h"
#include "mls/mls_message.h"
#include "mls/tree_math.h"

#include <gtest/gtest.h>

namespace tw::mls {
namespace {

// Drives whole groups through create, commit, Welcome, external join and process, and checks that
// the members agree on each new epoch or refuse the message. A committing member does not change
// its own state: commit returns a message for the others, a Welcome when members are added, and
// the next state, which the test has to take over itself. The scenarios start from a group of
// three built by the fixture, whose states have already been through storage once. One fixed time
// is used for key packages, commits and processing, so no result depends on the clock of the
// machine.
constexpr std::uint64_t kNow = 1'767'000'000;

// Holds the long-term keys and credential of one participant, apart from any group state. signer()
// hands out the address of the credential member, so the Person must stay alive and in place while
// a Signer made from it is in use.
struct Person {
    Bytes seed;
    Bytes public_key;
    Credential credential;
    Signer signer() const { return Signer{seed, public_key, &credential}; }

    // Members are initialised in the order they are declared, not the order written here, so seed
    // has to stay declared before public_key, which is computed from it. The seed is random, so
    // two Persons with the same name share an identity but not a signature key; the sibling device
    // case relies on that.
    explicit Person(std::string_view name)
        : seed(crypto::random_bytes(crypto::kEd25519SeedSize)), public_key(*crypto::ed25519_public_key(seed)),
          credential(basic_credential(as_bytes(name))) {}

    // Returns the public package together with its private keys. The caller has to keep the result
    // until the Welcome arrives, because join needs both private keys as well as the package.
    KeyPackageWithKeys key_package() const {
        auto made = make_key_package(KeyPackageRequest{{seed, public_key}, &credential, kNow, false});
        EXPECT_TRUE(made);
        return std::move(*made);
    }
};

MlsMessage decode(const Bytes& bytes) {
    auto message = decode_mls_message(bytes);
    // The helpers that return a value use EXPECT, since the ASSERT macros return void from the
    // enclosing function and would not compile here.
    EXPECT_TRUE(message) << message.error().message;
    return std::move(*message);
}

// Writes the group out and reads it back, so the caller goes on with a state that knows only what
// storage kept. A field missing from write or read then shows up as a failure later in the
// scenario. decode_all also demands that the bytes are used up.
Group restored(const Group& group) {
    codec::Writer out;
    group.write(out);
    auto read = codec::decode_all<Group>(out.bytes(), [](codec::Reader& in) { return Group::read(in); });
    EXPECT_TRUE(read) << read.error().message;
    return std::move(*read);
}

// Takes the encoded Welcome, not a decoded one, so the MLSMessage framing is exercised too. The
// JoiningKeyPackage points at the caller's package, which outlives the call. A message of another
// kind makes std::get throw, and the test fails.
Group join(const Person& person, const KeyPackageWithKeys& package, const Bytes& welcome) {
    MlsMessage message = decode(welcome);
    auto group = Group::join(
        std::get<Welcome>(message.body),
        JoiningKeyPackage{&package.package, package.init_private_key, package.encryption_private_key},
        std::nullopt);
    EXPECT_TRUE(group) << group.error().message;
    return std::move(*group);
}

// Processes a commit that is meant to succeed and returns the epoch it leads to. The group is
// changed in place.
std::uint64_t process_commit(Group& group, const Bytes& message) {
    auto processed = group.process(decode(message), kNow);
    EXPECT_TRUE(processed) << processed.error().message;
    // Zero stands for failure; the callers expect epoch 2 or 3, so it cannot be mistaken for
    // success.
    if (!processed)
        return 0;
    auto* commit = std::get_if<ProcessedCommit>(&*processed);
    EXPECT_NE(commit, nullptr);
    return commit ? commit->epoch : 0;
}

// Compares each group with the first one in the list. An equal epoch number alone would prove
// little, as two members could count the same and hold different keys; the authenticator and an
// exported secret show that the key schedules agree, and the last check that the trees do.
void expect_same_epoch(const std::vector<const Group*>& groups) {
    for (const Group* group : groups) {
        EXPECT_EQ(group->epoch(), groups.front()->epoch());
        EXPECT_EQ(group->epoch_authenticator(), groups.front()->epoch_authenticator());
        // The label and length are arbitrary but must be the same on both sides, since both go
        // into the derivation.
        EXPECT_EQ(*group->export_secret("a", {}, 64), *groups.front()->export_secret("a", {}, 64));
        EXPECT_EQ(group->tree(), groups.front()->tree());
    }
}

// Lists the identities in leaf order and skips blank leaves. After Bob is removed from alice, bob,
// carol the result is alice, carol, with no gap.
std::vector<Bytes> identities(const Group& group) {
    std::vector<Bytes> out;
    for (std::uint32_t leaf : group.tree().occupied_leaves())
        out.push_back(group.tree().leaf(leaf)->credential.identity);
    return out;
}

Bytes id(std::string_view name) {
    return Bytes(as_bytes(name).begin(), as_bytes(name).end());
}

class GroupScenario : public testing::Test {
  protected:
    Person alice{"alice"}, bob{"bob"}, carol{"carol"}, dave{"dave"};
    const Bytes group_id = id("0123456789abcdef");

    // Alice creates the group and adds Bob and Carol; everyone at epoch 1.
    struct Three {
        // These are group states, while the fixture members of the same names are the Persons with
        // the keys. So g.bob.encrypt(bob.signer(), ...) pairs Bob's state with Bob's signing key.
        Group alice, bob, carol;
    };
    Three three() {
        auto created = Group::create(group_id, alice.signer(), kNow);
        EXPECT_TRUE(created);
        // The commit is made from a restored state, so the state right after creation also has to
        // survive storage.
        Group a = restored(*created);
        // Both packages stay in local variables because their private keys are needed again for
        // the joins below.
        KeyPackageWithKeys bob_kp = bob.key_package(), carol_kp = carol.key_package();
        const KeyPackage adds[] = {bob_kp.package, carol_kp.package};
        auto commit = a.commit(alice.signer(), adds, {}, kNow);
        EXPECT_TRUE(commit) << commit.error().message;
        EXPECT_EQ(a.epoch(), 0u); // unchanged until merged
        // Only now does Alice take up the new epoch; the old state in a is left behind.
        Group next = std::move(*commit->next);
        // One Welcome serves both joiners, and each opens it with the private keys of its own
        // package.
        return Three{restored(next), restored(join(bob, bob_kp, *commit->welcome)),
                     restored(join(carol, carol_kp, *commit->welcome))};
    }
};

TEST_F(GroupScenario, AddsJoinAndExchangeMessages) {
    Three g = three();
    expect_same_epoch({&g.alice, &g.bob, &g.carol});
    EXPECT_EQ(g.alice.epoch(), 1u);
    // Seen from Carol, who knows the tree only through the Welcome. The order shows that the
    // creator holds leaf 0 and that the added members follow in the order of the adds array.
    EXPECT_EQ(identities(g.carol), (std::vector<Bytes>{id("alice"), id("bob"), id("carol")}));
    const Capabilities& creator = g.carol.tree().leaf(0)->capabilities;
    EXPECT_EQ(creator.cipher_suites, (std::vector<std::uint16_t>{1, 2, 3}));
    EXPECT_TRUE(creator.extensions.empty());
    EXPECT_EQ(creator.credentials, (std::vector<std::uint16_t>{kBasicCredential}));

    auto sealed = g.bob.encrypt(bob.signer(), as_bytes("hello"));
    ASSERT_TRUE(sealed);
    // Each receiver decodes its own copy and keeps its own ratchets, so Alice using up the message
    // key does not affect Carol.
    for (Group* receiver : {&g.alice, &g.carol}) {
        auto processed = receiver->process(decode(*sealed), kNow);
        ASSERT_TRUE(processed) << processed.error().message;
        const auto& app = std::get<ProcessedApplication>(*processed);
        EXPECT_EQ(app.plaintext, id("hello"));
        EXPECT_EQ(app.sender, g.bob.own_leaf());
    }
    // The ratchet key is consumed: the same message does not decrypt twice.
    EXPECT_FALSE(g.alice.process(decode(*sealed), kNow));
}

TEST_F(GroupScenario, RemoveReachesTheOthersAndTheRemovedMember) {
    Three g = three();
    // Taken before the commit is processed, while Bob is still a member.
    const std::uint32_t bob_leaf = g.bob.own_leaf();
    const std::uint32_t removes[] = {bob_leaf};
    auto commit = g.carol.commit(carol.signer(), {}, removes, kNow);
    ASSERT_TRUE(commit) << commit.error().message;
    // A Welcome is made for added members only, and this commit adds nobody.
    EXPECT_FALSE(commit->welcome);
    // Carol's committed state is kept apart; g.carol itself stays at epoch 1.
    Group carol_next = std::move(*commit->next);

    EXPECT_EQ(process_commit(g.alice, commit->message), 2u);
    expect_same_epoch({&g.alice, &carol_next});
    EXPECT_EQ(identities(g.alice), (std::vector<Bytes>{id("alice"), id("carol")}));

    // Being removed is a successful result with the removed flag set, not an error, so a client
    // can tell it from a broken message.
    auto seen_by_bob = g.bob.process(decode(commit->message), kNow);
    ASSERT_TRUE(seen_by_bob);
    EXPECT_TRUE(std::get<ProcessedCommit>(*seen_by_bob).removed);
    // The flag has to be part of the stored state, or a removed member would come back from
    // storage as an active one.
    EXPECT_TRUE(restored(g.bob).removed());
    EXPECT_FALSE(g.bob.encrypt(bob.signer(), as_bytes("still here?")));
    // Bob's old-epoch keys give him nothing of the new epoch.
    auto after = carol_next.encrypt(carol.signer(), as_bytes("secret"));
    ASSERT_TRUE(after);
    EXPECT_FALSE(g.bob.process(decode(*after), kNow));
}

TEST_F(GroupScenario, ExternalJoinAndRejoin) {
    Three g = three();
    auto info = g.alice.group_info(alice.signer());
    ASSERT_TRUE(info);
    // Dave joins with a signed GroupInfo alone: no key package of his was added and no Welcome
    // exists. The result holds his new state and the commit the present members must process.
    auto joined = Group::join_external(*info, dave.signer());
    ASSERT_TRUE(joined) << joined.error().message;
    Group d = restored(joined->group);
    EXPECT_EQ(d.epoch(), 2u);
    for (Group* member : {&g.alice, &g.bob, &g.carol})
        EXPECT_EQ(process_commit(*member, joined->message), 2u);
    // The joiner computed his state before any member saw the commit, so agreement here shows that
    // both ways lead to the same epoch.
    expect_same_epoch({&g.alice, &g.bob, &g.carol, &d});

    // Carol rejoins from a new device state with the same signature key: her old leaf goes in the same
    // commit, so the key stays unique.
    info = d.group_info(dave.signer());
    ASSERT_TRUE(info);
    // The signer has the same keys as the leaf already in the tree, and that makes join_external
    // put a removal of the old leaf into the commit.
    auto rejoined = Group::join_external(*info, carol.signer());
    ASSERT_TRUE(rejoined) << rejoined.error().message;
    // The old Carol is left out of the loop because this commit removes her; she is checked
    // separately below.
    for (Group* member : {&g.alice, &g.bob, &d})
        EXPECT_EQ(process_commit(*member, rejoined->message), 3u);
    expect_same_epoch({&g.alice, &g.bob, &d, &rejoined->group});
    auto ids = identities(g.alice);
    // A count of 1 fails in both directions: 2 would mean the old leaf stayed, 0 that the new one
    // never arrived.
    EXPECT_EQ(std::count(ids.begin(), ids.end(), id("carol")), 1);
    // The old Carol was removed by it.
    auto old_carol = g.carol.process(decode(rejoined->message), kNow);
    ASSERT_TRUE(old_carol) << old_carol.error().message;
    EXPECT_TRUE(std::get<ProcessedCommit>(*old_carol).removed);
}

TEST_F(GroupScenario, RefusesCommitsItMustNotApply) {
    Three g = three();
    const std::uint32_t removes[] = {g.carol.own_leaf()};
    auto commit = g.bob.commit(bob.signer(), {}, removes, kNow);
    ASSERT_TRUE(commit);
    Bytes message = commit->message;

    // A forged ciphertext fails and leaves the state as it was: the genuine commit still applies below.
    Bytes flipped = message;
    // Flips one bit near the end without changing any length, so the message still decodes and the
    // refusal has to come from process.
    flipped[flipped.size() - 20] ^= 1;
    auto forged = decode_mls_message(flipped);
    ASSERT_TRUE(forged);
    EXPECT_FALSE(g.alice.process(*forged, kNow));
    // A member does not process its own commit; it merges the pending one instead.
    EXPECT_FALSE(g.bob.process(decode(message), kNow));
    // Applied once; the same commit is of a past epoch afterwards.
    EXPECT_EQ(process_commit(g.alice, message), 2u);
    // Alice is at epoch 2 now, while the message belongs to epoch 1.
    EXPECT_FALSE(g.alice.process(decode(message), kNow));
    // Bob may not remove himself or a blank leaf.
    const std::uint32_t self[] = {g.bob.own_leaf()};
    EXPECT_FALSE(g.bob.commit(bob.signer(), {}, self, kNow));
    // The three members hold leaves 0 to 2, so nobody sits at leaf 7.
    const std::uint32_t outside[] = {7};
    EXPECT_FALSE(g.bob.commit(bob.signer(), {}, outside, kNow));
    // A key package whose signature key is already in the group is refused.
    KeyPackageWithKeys again = alice.key_package();
    // The package is newly made, but it comes from the same Person and so carries the signature
    // key of Alice's present leaf.
    const KeyPackage adds[] = {again.package};
    EXPECT_FALSE(g.alice.commit(alice.signer(), adds, {}, kNow));
}

TEST_F(GroupScenario, RefusesCommitsThatChangeWhoIsWho) {
    struct Case {
        const char* name;
        const char* error;
    };
    // Bob commits with a leaf claiming Alice's identity.
    {
        Three g = three();
        Credential claimed = basic_credential(as_bytes("alice"));
        // The keys are really Bob's, so the signature verifies and only the comparison with his
        // former credential can expose the change.
        Signer impostor{bob.seed, bob.public_key, &claimed};
        auto commit = g.bob.commit(impostor, {}, {}, kNow);
        // Making such a commit succeeds; the rule is enforced by the member who receives it.
        ASSERT_TRUE(commit);
        auto processed = g.carol.process(decode(commit->message), kNow);
        ASSERT_FALSE(processed);
        EXPECT_EQ(processed.error().message, "committer's credential changed");
    }
    // An external joiner holding Carol's signature key but another identity may not replace her leaf.
    {
        Three g = three();
        auto info = g.alice.group_info(alice.signer());
        ASSERT_TRUE(info);
        Credential other = basic_credential(as_bytes("mallory"));
        // Carol's key makes join_external remove her leaf, as in an honest rejoin, but the new
        // leaf names another identity. The joiner's side lets this through, so the members have to
        // catch it.
        auto joined = Group::join_external(*info, Signer{carol.seed, carol.public_key, &other});
        ASSERT_TRUE(joined);
        for (Group* member : {&g.alice, &g.bob}) {
            auto processed = member->process(decode(joined->message), kNow);
            ASSERT_FALSE(processed);
            EXPECT_EQ(processed.error().message, "external commit removes a member of another identity");
        }
    }
    // Another device of Carol's identity (its own signature key) may not evict her leaf: its external
    // commit is given a Remove of her leaf and signed again by that device.
    {
        Three g = three();
        auto info = g.alice.group_info(alice.signer());
        ASSERT_TRUE(info);
        // Same identity, new random key. No leaf carries that key, so join_external adds no
        // removal of Carol and the test has to put one in by hand.
        Person sibling("carol");
        auto joined = Group::join_external(*info, sibling.signer());
        ASSERT_TRUE(joined);
        MlsMessage message = decode(joined->message);
        auto& pub = std::get<PublicMessage>(message.body);
        Commit commit = *decode_commit(pub.content.body);
        commit.proposals.emplace_back(Proposal{RemoveProposal{g.carol.own_leaf()}});
        pub.content.body = encode_commit(commit);
        // The signature covers the commit body, so the changed body needs a new one, made over the
        // context the receivers hold, that of epoch 1. Without it the members would refuse the
        // signature and the removal rule would not be reached.
        auto resigned = sign_framed_content(WireFormat::public_message, pub.content, sibling.signer().key,
                                            encode_group_context(g.alice.context()));
        ASSERT_TRUE(resigned);
        // Only the signature is replaced. The confirmation tag still belongs to the unchanged
        // commit, so the error expected below also shows that the removal is judged before a wrong
        // tag is reported.
        pub.auth.signature = resigned->auth.signature;
        for (Group* member : {&g.alice, &g.bob}) {
            auto processed = member->process(message, kNow);
            ASSERT_FALSE(processed);
            EXPECT_EQ(processed.error().message, "external commit removes a leaf with another signature key");
        }
    }
}

// A GroupInfo from another implementation whose group context carries extensions: only
// required_capabilities is taken, and only when every leaf (also the joiner's) meets it.
TEST_F(GroupScenario, ExternalJoinChecksTheGroupContextExtensions) {
    Three g = three();
    auto required = [](RequiredCapabilities r) {
        return Extension{kRequiredCapabilitiesExtension, encode_required_capabilities(r)};
    };
    // The refusal is compared as the whole error text. Types appear there in decimal: 0xff00 is
    // 255 * 256 = 65280, and 0xff01 is 65281.
    struct Case {
        const char* name;
        std::vector<Extension> extensions;
        const char* refusal; // nullptr: the join goes ahead
    };
    const Case cases[] = {
        {"none", {}, nullptr},
        {"met requirements", {required({{kRatchetTreeExtension}, {1}, {kBasicCredential}})}, nullptr},
        {"an unknown type", {{0xff00, {}}}, "group context extension not handled: 65280"},
        {"external senders", {{kExternalSendersExtension, {0}}}, "group context extension not handled: 5"},
        {"a required extension no leaf lists",
         {required({{0xff01}, {}, {}})},
         "leaf lacks a required extension type: 65281"},
        {"a required proposal no leaf lists",
         {required({{}, {0xff02}, {}})},
         "leaf lacks a required proposal type: 65282"},
        {"a required credential no leaf lists",
         {required({{}, {}, {kX509Credential}})},
         "leaf lacks a required credential type: 2"},
        {"unreadable requirements",
         {{kRequiredCapabilitiesExtension, {1, 2}}},
         "required capabilities could not be read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new GroupInfo is taken for each case, so the extensions of one case cannot leak into
        // the next.
        auto info = g.alice.group_info(alice.signer());
        ASSERT_TRUE(info);
        info->group_context.extensions = c.extensions;
        // The extensions are part of what the GroupInfo signature covers. Without signing again,
        // the changed cases would fail on the signature and not on their extensions.
        ASSERT_TRUE(sign_group_info(*info, alice.signer().key));
        auto joined = Group::join_external(*info, dave.signer());
        if (c.refusal == nullptr) {
            // Only the joiner's side is checked. The members' real context has no such extensions,
            // so the commit is not handed to them.
            EXPECT_TRUE(joined) << joined.error().message;
        } else {
            ASSERT_FALSE(joined);
            EXPECT_EQ(joined.error().message, c.refusal);
        }
    }
}

TEST_F(GroupScenario, StoredStateDecodesOnlyWhole) {
    Three g = three();
    codec::Writer out;
    g.alice.write(out);
    const Bytes saved = out.bytes();
    auto read = [](ByteView bytes) {
        return codec::decode_all<Group>(bytes, [](codec::Reader& in) { return Group::read(in); });
    };
    // Shows that the saved bytes are good before they are damaged, so the refusals below can only
    // come from the damage.
    ASSERT_TRUE(read(saved));
    Bytes longer = saved;
    longer.push_back(0);
    EXPECT_FALSE(read(longer));
    // Samples the cuts: nothing at all, one byte, a third, a half, and all but the last byte.
    for (std::size_t cut :
         {std::size_t{0}, std::size_t{1}, saved.size() / 3, saved.size() / 2, saved.size() - 1})
        EXPECT_FALSE(read(ByteView(saved).first(cut))) << "cut at " << cut;
}

} // namespace
} // namespace tw::mls
