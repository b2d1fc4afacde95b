// The own commands' dispatch, argument errors and answers, over fake desktop targets.
#include "lib/command_handler.h"

#include <gtest/gtest.h>
#include <map>

namespace velmor {
namespace {

using platform::IpcCall;
using platform::Json;
using platform::Reply;

// An in-memory keychain whose operations can be made to fail. While one of the fail_ texts is set,
// its operation returns that text and leaves `entries` alone; it stays set until the test resets
// it.
class FakeStore final : public SecretStore {
  public:
    std::expected<std::optional<std::string>, std::string> read(const std::string& account) override {
        // Failed reads count as well. An unchanged number between two calls shows that the second
        // was answered without asking the store.
        ++reads;
        if (fail_read)
            return std::unexpected(*fail_read);
        auto it = entries.find(account);
        // An unknown account is a successful read without a value, which differs from a read that
        // failed.
        return it == entries.end() ? std::nullopt : std::optional(it->second);
    }
    std::expected<void, std::string> write(const std::string& account, const std::string& secret) override {
        if (fail_write)
            return std::unexpected(*fail_write);
        entries[account] = secret;
        return {};
    }
    std::expected<void, std::string> remove(const std::string& account) override {
        if (fail_remove)
            return std::unexpected(*fail_remove);
        entries.erase(account);
        return {};
    }
    std::map<std::string, std::string> entries;
    std::optional<std::string> fail_read, fail_write, fail_remove;
    int reads = 0;
};

// Records each notification and badge instead of showing it, and gives the three update calls
// distinct fixed answers, so a result tells which of them the dispatch reached. update_install
// rejects, which also covers the passing on of an error.
class FakeTargets final : public CommandTargets {
  public:
    KeychainCache& keychain_cache() override { return cache; }
    SecretStore& keychain() override { return store; }
    std::expected<void, std::string> show_notification(const NotificationText& text) override {
        if (notify_error)
            return std::unexpected(*notify_error);
        shown.push_back(text);
        return {};
    }
    void set_badge(std::uint32_t count) override { badges.push_back(count); }
    void update_check(Reply reply) override { reply.resolve("checked"); }
    void update_status(Reply reply) override { reply.resolve("status"); }
    void update_install(Reply reply) override { reply.reject("installer"); }

    KeychainCache cache;
    FakeStore store;
    std::vector<NotificationText> shown;
    std::optional<std::string> notify_error;
    std::vector<std::uint32_t> badges;
};

// Keeps the answer for the test. Value and error are separate optionals, so a null result is
// distinct from no result at all.
struct Recorded : Reply::Sink {
    std::optional<Json> value;
    std::optional<std::string> error;
    void resolve(Json v) override { value = std::move(v); }
    void resolve_binary(platform::Bytes, bool) override { value = "binary"; }
    void reject(std::string text) override { error = std::move(text); }
};

class CommandHandlerTest : public ::testing::Test {
  protected:
    // The answer: the JSON result, or "error: <text>".
    Json run(const std::string& command, Json args = Json::object()) {
        // The sink is shared because it has to outlive the Reply, which ends with the inner block
        // before the answer is read. The command must therefore have answered by the end of that
        // block.
        auto sink = std::make_shared<Recorded>();
        {
            IpcCall call{command, std::move(args), {}, "main", 1, nullptr};
            Reply reply(sink);
            EXPECT_TRUE(handle_own_command(targets, call, reply)) << command;
        }
        // Errors and results share one Json so that a test can compare either in a single line. A
        // command that succeeds without a result shows as null.
        return sink->error ? Json("error: " + *sink->error) : *sink->value;
    }
    FakeTargets targets;
};

std::string repeat(const std::string& piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}

// Near misses such as a truncated name, another case or a trailing space must be refused, since
// names are matched whole. Three of the nine are run here; the tests below run the other six.
TEST_F(CommandHandlerTest, OnlyTheNineOwnNamesAreTaken) {
    for (const char* name :
         {"token_gets", "Notify", "notify ", "vault", "plugin:http|fetch", "", "update_statu"}) {
        auto sink = std::make_shared<Recorded>();
        IpcCall call{name, Json::object(), {}, "main", 1, nullptr};
        Reply reply(sink);
        EXPECT_FALSE(handle_own_command(targets, call, reply)) << name;
        // A refused call leaves its reply open for the caller to answer, which the test does here.
        reply.reject("not taken");
    }
    EXPECT_EQ(run("update_check"), "checked");
    EXPECT_EQ(run("update_status"), "status");
    EXPECT_EQ(run("update_install"), "error: installer");
}

TEST_F(CommandHandlerTest, ArgumentErrorsRejectBeforeAnyEffect) {
    // The full texts are compared, so a missing key and a value of the wrong type have to stay
    // distinct messages. The counts lie just outside u32: -1 below it, and 4294967296 one above
    // its largest value, 4294967295. The token holding a NUL is built with an explicit length of
    // 5, as a plain literal would end at "ab" and be another case.
    struct Case {
        const char* command;
        Json args;
        const char* error;
    } cases[] = {
        {"notify", Json::object(),
         "invalid args `title` for command `notify`: command notify missing required key title"},
        {"notify",
         {{"title", 5}},
         "invalid args `title` for command `notify`: invalid type: number, expected a string"},
        {"notify",
         {{"title", "t"}, {"body", false}},
         "invalid args `body` for command `notify`: invalid type: boolean, expected a string"},
        {"set_badge",
         {{"count", -1}},
         "invalid args `count` for command `set_badge`: invalid value: integer `-1`, expected u32"},
        {"set_badge",
         {{"count", 4294967296}},
         "invalid args `count` for command `set_badge`: invalid value: integer `4294967296`, expected u32"},
        {"set_badge", Json::object(),
         "invalid args `count` for command `set_badge`: command set_badge missing required key count"},
        {"token_set", Json::object(),
         "invalid args `token` for command `token_set`: command token_set missing required key token"},
        {"token_set", {{"token", ""}}, "bad token"},
        {"token_set", {{"token", std::string(513, 'a')}}, "bad token"},
        // The keychain would keep only "ab": a restart would read back another token.
        {"token_set", {{"token", std::string("ab\0cd", 5)}}, "bad token"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command + (" " + c.args.dump()));
        EXPECT_EQ(run(c.command, c.args), std::string("error: ") + c.error);
    }
    // Checked once after all cases: a single command that acted before rejecting would have left
    // something in one of these.
    EXPECT_TRUE(targets.shown.empty());
    EXPECT_TRUE(targets.badges.empty());
    EXPECT_TRUE(targets.store.entries.empty());
}

TEST_F(CommandHandlerTest, NotificationTextIsCutInScalarValues) {
    // The texts tell the possible units apart. A title cut at 120 bytes would keep 40 of the
    // three-byte characters instead of 120. Each "a" plus emoji is two scalar values but three
    // UTF-16 units, so a body limit of 300 keeps 150 pairs, where counting UTF-16 units would keep
    // 100.
    std::string long_title = repeat("\xE2\x82\xAC", 200);     // 200 three-byte characters
    std::string long_body = repeat("a\xF0\x9F\x98\x80", 200); // 400 characters
    // An empty or null body counts as no body, while an empty title is passed on as it is. Texts
    // of exactly 120 and 300 characters come through whole, which pins the limits from the other
    // side.
    struct Case {
        Json args;
        std::string title;
        std::optional<std::string> body;
    } cases[] = {
        {{{"title", long_title}, {"body", long_body}},
         repeat("\xE2\x82\xAC", 120),
         repeat("a\xF0\x9F\x98\x80", 150)},
        {{{"title", "short"}, {"body", ""}}, "short", std::nullopt},
        {{{"title", "short"}, {"body", nullptr}}, "short", std::nullopt},
        {{{"title", ""}}, "", std::nullopt},
        {{{"title", repeat("x", 120)}, {"body", repeat("y", 300)}}, repeat("x", 120), repeat("y", 300)},
    };
    for (const auto& c : cases) {
        // Each case looks at index 0, so the record of the previous one has to go.
        targets.shown.clear();
        EXPECT_EQ(run("notify", c.args), nullptr);
        ASSERT_EQ(targets.shown.size(), 1u);
        EXPECT_EQ(targets.shown[0].title, c.title);
        EXPECT_EQ(targets.shown[0].body, c.body);
    }
    targets.notify_error = "service gone";
    EXPECT_EQ(run("notify", {{"title", "t"}}), "error: service gone");
}

// The command hands on the count unbounded: 12000 arrives as 12000. Limiting it to 9999 is left to
// set_launcher_badge.
TEST_F(CommandHandlerTest, BadgeCountsAreHandedOnAndNeverFail) {
    for (std::uint32_t count : {0u, 12u, 12000u, 4294967295u})
        EXPECT_EQ(run("set_badge", {{"count", count}}), nullptr);
    EXPECT_EQ(targets.badges, (std::vector<std::uint32_t>{0, 12, 12000, 4294967295u}));
}

// The steps build on each other: the token cached in the first part is what the later parts expect
// to find, so their order matters.
TEST_F(CommandHandlerTest, KeychainFailuresKeepTheCacheHonest) {
    // A failed read caches nothing: the next call reads again.
    targets.store.fail_read = "keychain unavailable";
    EXPECT_EQ(run("token_get"), "error: keychain unavailable");
    targets.store.fail_read.reset();
    // Placed in the store directly, past the cache, so that the next token_get can find it only by
    // reading again.
    targets.store.entries[REFRESH_TOKEN_ACCOUNT] = "stored";
    EXPECT_EQ(run("token_get"), "stored");
    int reads = targets.store.reads;
    EXPECT_EQ(run("token_get"), "stored");
    EXPECT_EQ(targets.store.reads, reads);

    // A failed write changes neither keychain nor cache.
    targets.store.fail_write = "write refused";
    EXPECT_EQ(run("token_set", {{"token", "new"}}), "error: write refused");
    // "stored" here shows that the refused token was not put into the cache ahead of the write.
    EXPECT_EQ(run("token_get"), "stored");
    targets.store.fail_write.reset();

    // Clearing forgets the token first, even when the keychain then fails.
    targets.store.fail_remove = "delete refused";
    EXPECT_EQ(run("token_clear"), "error: delete refused");
    // The store still holds "stored" because the removal failed, yet the answer is null and the
    // read count has not moved. The cache thus remembers that there is no token, rather than
    // merely being empty, which would cause another read and bring the token back.
    EXPECT_EQ(run("token_get"), nullptr);
    EXPECT_EQ(targets.store.reads, reads);
}

// The store starts empty, so vault_key has to create a key and write it. Had the first, refused
// key been cached, the second call would return it without writing and the store would have no
// matching entry.
TEST_F(CommandHandlerTest, VaultKeyIsNotCachedWhenItCouldNotBeStored) {
    targets.store.fail_write = "write refused";
    EXPECT_EQ(run("vault_key"), "error: write refused");
    targets.store.fail_write.reset();
    Json key = run("vault_key");
    ASSERT_TRUE(key.is_string());
    EXPECT_EQ(key.get<std::string>().size(), 44u);
    EXPECT_EQ(targets.store.entries[VAULT_KEY_ACCOUNT], key);
    // With reads failing from now on, an equal key can come only from the cache.
    targets.store.fail_read = "would fail if read";
    EXPECT_EQ(run("vault_key"), key) << "answered from the cache";
}

} // namespace
} // namespace velmor
