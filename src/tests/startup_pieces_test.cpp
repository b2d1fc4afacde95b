// Pieces of start-up: the managed-state registry's fatal texts, the invoke key and the argument
// helpers' texts.
#include "platform/app.h"
#include "platform/router.h"

#include <gtest/gtest.h>
#include <set>

namespace velmor::platform {
namespace {

struct ExampleState {
    int value = 0;
};

TEST(StateRegistry, HoldsOneValuePerTypeAndStopsOnMisuse) {
    StateRegistry registry;
    registry.manage<ExampleState>(ExampleState{7});
    EXPECT_EQ(registry.get<ExampleState>().value, 7);
    EXPECT_EQ(registry.try_get<int>(), nullptr);
    EXPECT_DEATH(
        registry.manage<ExampleState>(),
        "^state for type 'velmor::platform::\\(anonymous namespace\\)::ExampleState' is already being "
        "managed\n$");
    EXPECT_DEATH(registry.get<std::string>(), "state\\(\\) called before manage\\(\\) for std::");
}

TEST(InvokeKey, IsTwentyZ85CharactersAndFreshEachLaunch) {
    // The Z85 reference vector.
    const std::uint8_t hello[] = {0x86, 0x4F, 0xD2, 0x6F, 0xB5, 0x59, 0xF7, 0x5B};
    EXPECT_EQ(z85_encode(hello), "HelloWorld");

    std::set<std::string> keys;
    for (int i = 0; i < 8; ++i) {
        auto key = new_invoke_key();
        ASSERT_TRUE(key);
        EXPECT_EQ(key->size(), 20u);
        keys.insert(*key);
    }
    EXPECT_EQ(keys.size(), 8u);
}

TEST(InvokeKey, ComparesWholeKeys) {
    EXPECT_TRUE(constant_time_equal("abc", "abc"));
    EXPECT_FALSE(constant_time_equal("abc", "abd"));
    EXPECT_FALSE(constant_time_equal("abc", "ab"));
    EXPECT_FALSE(constant_time_equal("", "a"));
}

TEST(ArgumentHelpers, UseTheFrameworkTexts) {
    IpcCall call{"set_badge", Json{{"count", -1}, {"title", 5}, {"big", 5000000000ull}, {"none", nullptr}},
                 {},          "main",
                 1,           nullptr};
    EXPECT_EQ(required_arg<std::uint32_t>(call, "count").error(),
              "invalid args `count` for command `set_badge`: invalid value: integer `-1`, expected u32");
    EXPECT_EQ(
        required_arg<std::uint32_t>(call, "big").error(),
        "invalid args `big` for command `set_badge`: invalid value: integer `5000000000`, expected u32");
    EXPECT_EQ(required_arg<std::string>(call, "title").error(),
              "invalid args `title` for command `set_badge`: invalid type: number, expected a string");
    EXPECT_EQ(required_arg<std::string>(call, "body").error(),
              "invalid args `body` for command `set_badge`: command set_badge missing required key body");
    EXPECT_EQ(optional_arg<std::string>(call, "none").value(), std::nullopt);
    EXPECT_EQ(optional_arg<std::string>(call, "absent").value(), std::nullopt);
    EXPECT_EQ(required_arg<std::int64_t>(call, "count").value(), -1);
}

TEST(ReplyTest, AnswersOnceAndRejectsWhenDropped) {
    struct Sink : Reply::Sink {
        std::vector<std::string> seen;
        void resolve(Json v) override { seen.push_back("resolve " + v.dump()); }
        void resolve_binary(Bytes, bool) override { seen.push_back("binary"); }
        void reject(std::string e) override { seen.push_back("reject " + e); }
    };
    auto answered = std::make_shared<Sink>();
    {
        Reply reply(answered);
        reply.resolve(1);
        reply.reject("late");
        EXPECT_TRUE(reply.answered());
    }
    EXPECT_EQ(answered->seen, std::vector<std::string>{"resolve 1"});
    auto dropped = std::make_shared<Sink>();
    { Reply reply(dropped); }
    EXPECT_EQ(dropped->seen, std::vector<std::string>{"reject IPC call was dropped"});
}

} // namespace
} // namespace velmor::platform
