// A passive member follows a group: joins by Welcome (with the external PSKs the vectors give) and
// processes every epoch's commit, matching the epoch authenticators of passive-client-welcome.json and
// passive-client-handling-commit.json. Cases whose commits carry proposal types this system refuses
// (anything but Add, Remove and ExternalInit) are reported as skipped with their reason.
#include "mls/group.h"
#include "mls/mls_message.h"
#include "mls_vector_support.h"

#include <gtest/gtest.h>

namespace tw::mls {
namespace {

using test::hex_field;

// Replays recorded group histories against Group as a receiving member that sends nothing. Each
// vector file becomes a list of Case parameters, and one shared test body decodes the key package
// and Welcome, joins, then feeds the proposals and the commit of each epoch in order. The epoch
// authenticator is compared after the join and after each commit, so a wrong key schedule shows at
// the epoch where it starts. Between epochs the group is replaced by a copy read back from its
// stored form. A second test damages the join input and expects a refusal. The constant is matched
// as a prefix of the error text to tell a refused proposal from a real failure.
constexpr std::string_view kRefusedProposal = "proposal type not supported by this group";

// Names one vector by file and position, which keeps the test parameter small; the test loads the
// JSON again itself. The pointer is not owned, so it has to refer to a string that outlives the
// run, as the literals passed below do.
struct Case {
    const char* file;
    std::size_t index;
};

// Runs while the parameterized tests are being registered, before any test body. It loads the file
// only to count its vectors: a file with three vectors yields indices 0, 1 and 2.
std::vector<Case> cases_of(const char* file) {
    std::vector<Case> out;
    const auto vectors = test::load_vectors(file);
    for (std::size_t i = 0; i < vectors.size(); ++i)
        out.push_back({file, i});
    return out;
}

class PassiveClient : public testing::TestWithParam<Case> {};

TEST_P(PassiveClient, FollowsTheGroup) {
    const auto v = test::load_vectors(GetParam().file).at(GetParam().index);
    auto package_message = decode_mls_message(hex_field(v, "key_package"));
    ASSERT_TRUE(package_message) << package_message.error().message;
    const auto* package = std::get_if<KeyPackage>(&package_message->body);
    ASSERT_NE(package, nullptr);
    auto welcome_message = decode_mls_message(hex_field(v, "welcome"));
    ASSERT_TRUE(welcome_message) << welcome_message.error().message;
    const auto* welcome = std::get_if<Welcome>(&welcome_message->body);
    ASSERT_NE(welcome, nullptr);

    const Bytes init_priv = hex_field(v, "init_priv");
    const Bytes encryption_priv = hex_field(v, "encryption_priv");
    // Owns the tree bytes for as long as the join below views them. A null in the vector stays
    // nullopt, so join can tell "no tree supplied" from an empty one.
    std::optional<Bytes> tree;
    if (!v.at("ratchet_tree").is_null())
        tree = hex_field(v, "ratchet_tree");
    std::vector<ExternalPsk> psks;
    for (const auto& psk : v.at("external_psks"))
        psks.push_back({hex_field(psk, "psk_id"), hex_field(psk, "psk")});
    // The joining package holds a pointer into package_message, and the tree argument is a view,
    // so those locals must stay alive and unchanged during the call.
    auto group = Group::join(*welcome, JoiningKeyPackage{package, init_priv, encryption_priv},
                             tree ? std::optional<ByteView>(*tree) : std::nullopt, psks);
    ASSERT_TRUE(group) << group.error().message;
    EXPECT_EQ(group->epoch_authenticator(), hex_field(v, "initial_epoch_authenticator"));

    // Scenario time: within the lifetimes of the key packages the vectors were made with.
    const std::uint64_t now = package->leaf_node.lifetime.not_before;
    // Only labels failures. It counts from 0 at the first commit after the join and is unrelated
    // to the number group->epoch() returns.
    int epoch = 0;
    for (const auto& e : v.at("epochs")) {
        SCOPED_TRACE("epoch " + std::to_string(epoch++));
        // Proposals go in before the commit because an MLS commit can refer to earlier proposals
        // by hash, and the group must already hold them to resolve such a reference.
        for (const auto& proposal : e.at("proposals")) {
            auto message = decode_mls_message(test::from_hex(proposal.get<std::string>()));
            ASSERT_TRUE(message) << message.error().message;
            auto processed = group->process(*message, now);
            ASSERT_TRUE(processed) << processed.error().message;
            EXPECT_TRUE(std::holds_alternative<ProcessedProposal>(*processed));
        }
        auto message = decode_mls_message(hex_field(e, "commit"));
        ASSERT_TRUE(message) << message.error().message;
        // Taken before process, because a successful commit moves the group on; reading it
        // afterwards would make the before + 1 check below compare the wrong numbers.
        const std::uint64_t before = group->epoch();
        auto processed = group->process(*message, now);
        // Must come before the ASSERT, which would otherwise report the refusal as a failure. The
        // skip ends the whole case, so later epochs of this vector are not run. Any other error
        // falls through and fails.
        if (!processed && processed.error().message.starts_with(kRefusedProposal))
            GTEST_SKIP() << "the commit carries a proposal this system refuses (only Add, Remove and "
                            "ExternalInit are accepted): "
                         << processed.error().message;
        ASSERT_TRUE(processed) << processed.error().message;
        const auto* commit = std::get_if<ProcessedCommit>(&*processed);
        ASSERT_NE(commit, nullptr);
        EXPECT_EQ(commit->epoch, before + 1);
        EXPECT_EQ(group->epoch_authenticator(), hex_field(e, "epoch_authenticator"));

        // The state survives storage between epochs.
        codec::Writer saved;
        group->write(saved);
        // The next epoch runs on the restored group, so a field lost in write or read surfaces as
        // a mismatch there, even when the decoding itself succeeds.
        auto restored =
            codec::decode_all<Group>(saved.bytes(), [](codec::Reader& in) { return Group::read(in); });
        ASSERT_TRUE(restored) << restored.error().message;
        *group = std::move(*restored);
    }
}

// Joins of passive-client-welcome.json cases with one thing taken away or damaged.
TEST(PassiveClientJoin, RefusesWhatItCannotTrust) {
    const auto vectors = test::load_vectors("passive-client-welcome.json");
    // Hides the Case of the enclosing namespace inside this test; the two types are unrelated.
    struct Case {
        const char* name;
        bool needs_psk;    // pick a case whose Welcome names an external PSK
        bool drop_psks;    // join without the PSKs
        // The value 0 flips nothing but drops the last byte, which gives the truncated case.
        int damaged_byte;  // offset from the end of the supplied tree to flip, or -1
        const char* error; // expected error text
    };
    // A null error text means that any refusal will do; only the missing key has its exact message
    // checked.
    const Case cases[] = {
        {"pre-shared key not held", true, true, -1,
         "welcome needs a pre-shared key this member does not hold"},
        {"supplied tree altered", false, false, 2, nullptr},
        {"supplied tree truncated", false, false, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const nlohmann::json* chosen = nullptr;
        // Keeps the last match, not the first. With needs_psk true the PSK list must be non-empty,
        // with false it must be empty. A tree is required in both cases, since two of them damage
        // it.
        for (const auto& v : vectors)
            if (v.at("external_psks").empty() != c.needs_psk && !v.at("ratchet_tree").is_null())
                chosen = &v;
        ASSERT_NE(chosen, nullptr);
        const auto& v = *chosen;
        auto package_message = decode_mls_message(hex_field(v, "key_package"));
        auto welcome_message = decode_mls_message(hex_field(v, "welcome"));
        ASSERT_TRUE(package_message && welcome_message);
        const Bytes init_priv = hex_field(v, "init_priv");
        const Bytes encryption_priv = hex_field(v, "encryption_priv");
        std::vector<ExternalPsk> psks;
        if (!c.drop_psks)
            for (const auto& psk : v.at("external_psks"))
                psks.push_back({hex_field(psk, "psk_id"), hex_field(psk, "psk")});
        Bytes tree = hex_field(v, "ratchet_tree");
        // Counts back from the end: 2 flips the lowest bit of the byte at size - 2, leaving the
        // length unchanged. With -1 neither branch runs and the tree stays as it was.
        if (c.damaged_byte > 0)
            tree[tree.size() - static_cast<std::size_t>(c.damaged_byte)] ^= 1;
        else if (c.damaged_byte == 0)
            tree.pop_back();
        auto group = Group::join(
            std::get<Welcome>(welcome_message->body),
            JoiningKeyPackage{&std::get<KeyPackage>(package_message->body), init_priv, encryption_priv},
            ByteView(tree), psks);
        ASSERT_FALSE(group);
        if (c.error != nullptr)
            EXPECT_EQ(group.error().message, c.error);
    }
}

// GoogleTest accepts only letters, digits and underscores in parameter names, so the extension is
// cut and dashes are replaced. Index 3 of passive-client-welcome.json becomes
// passive_client_welcome_3. The index keeps names unique within a suite.
std::string case_name(const testing::TestParamInfo<Case>& info) {
    std::string name = info.param.file;
    name = name.substr(0, name.find('.'));
    for (char& c : name)
        if (c == '-')
            c = '_';
    return name + "_" + std::to_string(info.param.index);
}

INSTANTIATE_TEST_SUITE_P(Welcome, PassiveClient, testing::ValuesIn(cases_of("passive-client-welcome.json")),
                         case_name);
INSTANTIATE_TEST_SUITE_P(HandlingCommit, PassiveClient,
                         testing::ValuesIn(cases_of("passive-client-handling-commit.json")), case_name);

} // namespace
} // namespace tw::mls
