// Building and running the application: plug-ins replace by name and initialise in registration
// order, a failing initialisation stops the build, the setup step runs once on the loop, and work
// handed from a worker thread reaches the main thread.
#include "platform/app.h"

#include <gtest/gtest.h>
#include <thread>

namespace velmor::platform {
namespace {

struct Recorder {
    std::vector<std::string> initialised;
};

class NamedPlugin final : public Plugin {
  public:
    NamedPlugin(std::string name, std::string tag, Recorder& recorder, bool fails = false)
        : name_(std::move(name)), tag_(std::move(tag)), recorder_(recorder), fails_(fails) {}
    std::string_view name() const override { return name_; }
    std::expected<void, std::string> initialize(App&) override {
        recorder_.initialised.push_back(tag_);
        if (fails_) {
            return std::unexpected("failed to forward arguments to the running instance: gone");
        }
        return {};
    }

  private:
    std::string name_, tag_;
    Recorder& recorder_;
    bool fails_;
};

struct Counter {
    int value = 0;
};

TEST(AppBuild, PluginsReplaceByNameAndInitialiseInOrder) {
    Recorder recorder;
    AppBuilder builder;
    builder.plugin(std::make_unique<NamedPlugin>("single-instance", "first", recorder));
    builder.plugin(std::make_unique<NamedPlugin>("deep-link", "second", recorder));
    builder.plugin(std::make_unique<NamedPlugin>("single-instance", "replacement", recorder));
    builder.manage<Counter>(Counter{4});
    auto app = builder.build(RunContext{});
    ASSERT_TRUE(app) << app.error();
    EXPECT_EQ(recorder.initialised, (std::vector<std::string>{"replacement", "second"}));
    EXPECT_EQ((*app)->state<Counter>().value, 4);
    EXPECT_EQ((*app)->plugin_as<NamedPlugin>("deep-link"), (*app)->plugin("deep-link"));
    EXPECT_EQ((*app)->plugin("http"), nullptr);
}

TEST(AppBuild, AFailingPluginStopsTheBuild) {
    Recorder recorder;
    AppBuilder builder;
    builder.plugin(std::make_unique<NamedPlugin>("single-instance", "one", recorder, true));
    builder.plugin(std::make_unique<NamedPlugin>("deep-link", "two", recorder));
    auto app = builder.build(RunContext{});
    ASSERT_FALSE(app);
    EXPECT_EQ(app.error(), "failed to forward arguments to the running instance: gone");
    EXPECT_EQ(recorder.initialised, std::vector<std::string>{"one"});
}

TEST(AppRun, SetupRunsOnceAndWorkerResultsReachTheMainThread) {
    int setups = 0;
    std::thread::id main_thread = std::this_thread::get_id();
    std::thread::id worker_thread, delivered_on;
    AppBuilder builder;
    builder.setup([&](App& app) -> std::expected<void, std::string> {
        ++setups;
        app.spawn([&app, &worker_thread, &delivered_on] {
            worker_thread = std::this_thread::get_id();
            app.run_on_main([&app, &delivered_on] {
                delivered_on = std::this_thread::get_id();
                app.exit(3);
            });
        });
        return {};
    });
    auto app = builder.build(RunContext{});
    ASSERT_TRUE(app) << app.error();
    EXPECT_EQ((*app)->run(), 3);
    EXPECT_EQ(setups, 1);
    EXPECT_NE(worker_thread, main_thread);
    EXPECT_EQ(delivered_on, main_thread);
}

TEST(AppRun, ASetupErrorStopsTheProcess) {
    // The toolkit's bus and accessibility threads run by now; a child forked beside them can
    // inherit a lock one of them holds, so the child starts the test program afresh instead.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            AppBuilder builder;
            builder.setup(
                [](App&) -> std::expected<void, std::string> { return std::unexpected("no tray"); });
            auto app = builder.build(RunContext{});
            (*app)->run();
        },
        "^Failed to setup app: no tray\n$");
}

} // namespace
} // namespace velmor::platform
