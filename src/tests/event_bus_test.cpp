// The event bus and the resource table: per-document listeners and resources, page emits that
// never reach the shell's listeners.
#include "platform/builtin_modules.h"
#include "platform/event_bus.h"
#include "platform/resources.h"

#include <gtest/gtest.h>

namespace velmor::platform {
namespace {

struct Delivery {
    DocumentId document;
    CallbackId callback;
    Json payload;
};

class EventBusTest : public ::testing::Test {
  protected:
    EventBusTest()
        : bus_(
              [this](DocumentId d, CallbackId c, Json p) {
                  page_.push_back({d, c, std::move(p)});
              },
              [](std::function<void()> f) { f(); }) {}

    std::vector<Delivery> page_;
    EventBus bus_;
};

TEST_F(EventBusTest, ShellEmitsReachPagesAndShellPageEmitsOnlyPages) {
    std::vector<Json> shell;
    bus_.listen_shell("deep-link://new-url", [&](const Json& payload) { shell.push_back(payload); });
    EventId page_listener = bus_.listen_page(1, "deep-link://new-url", "main", 42);

    bus_.emit("deep-link://new-url", Json::array({"tarnwick://alice"}));
    ASSERT_EQ(shell.size(), 1u);
    ASSERT_EQ(page_.size(), 1u);
    EXPECT_EQ(page_[0].callback, 42u);
    EXPECT_EQ(
        page_[0].payload,
        (Json{{"event", "deep-link://new-url"}, {"id", page_listener}, {"payload", {"tarnwick://alice"}}}));

    bus_.emit_from_page("deep-link://new-url", Json::array({"tarnwick://mallory"}), nullptr);
    EXPECT_EQ(shell.size(), 1u) << "a page's emit reached a shell listener";
    EXPECT_EQ(page_.size(), 2u);
}

TEST_F(EventBusTest, ListenersGoWithTheirDocumentAndUnlistenIsPerDocument) {
    EventId first = bus_.listen_page(1, "update-changed", "main", 1);
    bus_.listen_page(2, "update-changed", "main", 2);
    EXPECT_FALSE(bus_.unlisten_page(2, first)) << "a document removed another document's listener";

    bus_.drop_document(1);
    bus_.emit("update-changed", nullptr);
    ASSERT_EQ(page_.size(), 1u);
    EXPECT_EQ(page_[0].document, 2u);
    EXPECT_EQ(page_[0].payload["payload"], nullptr);
}

TEST_F(EventBusTest, EmitToReachesOnlyThatWindowsPages) {
    bus_.listen_page(1, "e", "main", 1);
    bus_.listen_page(2, "e", "other", 2);
    bus_.emit_to("other", "e", 5);
    ASSERT_EQ(page_.size(), 1u);
    EXPECT_EQ(page_[0].document, 2u);
}

TEST_F(EventBusTest, EventModuleChecksNamesAndArguments) {
    EventModule module(bus_);
    struct Outcome : Reply::Sink {
        std::optional<Json> value;
        std::optional<std::string> error;
        void resolve(Json v) override { value = std::move(v); }
        void resolve_binary(Bytes, bool) override {}
        void reject(std::string e) override { error = std::move(e); }
    };
    auto call = [&](const std::string& command, Json args) {
        auto outcome = std::make_shared<Outcome>();
        IpcCall ipc{"plugin:event|" + command, std::move(args), {}, "main", 3, nullptr};
        Reply reply(outcome);
        EXPECT_TRUE(module.handle(command, ipc, reply));
        return outcome;
    };
    auto listened =
        call("listen", {{"event", "update-changed"}, {"target", {{"kind", "Any"}}}, {"handler", 9}});
    ASSERT_TRUE(listened->value);
    EXPECT_EQ(
        call("listen", {{"event", "bad name!"}, {"handler", 9}})->error,
        "invalid args `event` for command `plugin:event|listen`: Event name must include only alphanumeric "
        "characters, `-`, `/`, `:` and `_`.");
    EXPECT_EQ(call("listen", {{"event", "update-changed"}, {"handler", -1}})->error,
              "invalid args `handler` for command `plugin:event|listen`: invalid value: integer `-1`, "
              "expected u32");
    bus_.emit("update-changed", 1);
    EXPECT_EQ(page_.size(), 1u);
    EXPECT_TRUE(call("unlisten", {{"event", "update-changed"}, {"eventId", *listened->value}})->value);
    bus_.emit("update-changed", 2);
    EXPECT_EQ(page_.size(), 1u);

    // emit_to's target: a label, {kind: "Any"} or an object with a label; anything else is refused.
    bus_.listen_page(3, "e", "main", 7);
    const std::string refused =
        "invalid args `target` for command `plugin:event|emit_to`: unknown event target";
    struct TargetCase {
        Json target;
        std::optional<std::string> error;
    };
    const std::vector<TargetCase> targets = {
        {"main", std::nullopt},
        {{{"kind", "Any"}}, std::nullopt},
        {{{"kind", "Webview"}, {"label", "main"}}, std::nullopt},
        {{{"kind", 5}}, refused},
        {{{"kind", nullptr}, {"label", 3}}, refused},
        {{{"label", {{"nested", true}}}}, refused},
        {7, refused},
    };
    for (const TargetCase& c : targets) {
        const std::size_t before = page_.size();
        auto outcome = call("emit_to", {{"event", "e"}, {"target", c.target}, {"payload", 1}});
        EXPECT_EQ(outcome->error, c.error) << c.target.dump();
        EXPECT_EQ(page_.size(), before + (c.error ? 0 : 1)) << c.target.dump();
    }
}

struct Counted final : Resource {
    explicit Counted(int& closes) : closes(closes) {}
    void close() override { ++closes; }
    int& closes;
};

TEST(ResourceTable, ClosesOnceAndOnlyForTheOwningDocument) {
    ResourceTable table;
    int closes = 0;
    ResourceId a = table.add(1, std::make_shared<Counted>(closes));
    ResourceId b = table.add(1, std::make_shared<Counted>(closes));
    ResourceId c = table.add(2, std::make_shared<Counted>(closes));
    EXPECT_NE(a, b);

    EXPECT_FALSE(table.close(c, 1)) << "a document closed another document's resource";
    EXPECT_TRUE(table.close(a, 1));
    EXPECT_FALSE(table.close(a, 1));
    EXPECT_EQ(closes, 1);

    table.close_document(1);
    EXPECT_EQ(closes, 2);
    EXPECT_FALSE(table.get(b));
    EXPECT_TRUE(table.get_as<Counted>(c));
    EXPECT_GT(table.add(2, std::make_shared<Counted>(closes)), c) << "ids are not reused";
}

} // namespace
} // namespace velmor::platform
