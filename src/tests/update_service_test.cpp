// The update service's state machine with a fake updater and clock: single flight, staging, the
// throttled progress events, failures that clear the status but keep what was staged, the install
// command, and the loop's interval.
#include "platform/event_bus.h"
#include "platform/minisign.h"
#include "updates/updates.h"

#include <gtest/gtest.h>

namespace velmor::updates {
namespace {

using namespace std::chrono_literals;
using platform::Bytes;
using platform::OrderedJson;
using platform::UpdateRelease;

struct Chunk {
    std::size_t length;
    std::optional<std::uint64_t> content_length;
    std::chrono::milliseconds after; // clock advance before the chunk
};

class FakeHost;

class FakeUpdater final : public platform::Updater {
  public:
    explicit FakeUpdater(FakeHost& host) : host_(host) {}

    std::expected<std::optional<UpdateRelease>, std::string> check() override;
    std::expected<Bytes, std::string> download(const UpdateRelease& release,
                                               const platform::ChunkObserver& on_chunk) override;
    std::expected<void, std::string> verify(const UpdateRelease& release,
                                            std::span<const std::uint8_t> bytes) const override {
        verified.push_back(release.version);
        (void)bytes;
        return verify_result;
    }
    std::expected<void, std::string> install(std::span<const std::uint8_t> bytes) const override {
        installed.emplace_back(bytes.begin(), bytes.end());
        return install_result;
    }

    std::expected<std::optional<UpdateRelease>, std::string> offer = std::nullopt;
    std::vector<Chunk> chunks;
    std::optional<std::string> download_error;
    std::function<void()> during_check;
    std::expected<void, std::string> verify_result{};
    std::expected<void, std::string> install_result{};
    int checks = 0;
    int downloads = 0;
    mutable std::vector<std::string> verified;
    mutable std::vector<Bytes> installed;

  private:
    FakeHost& host_;
};

class FakeHost final : public UpdateHost {
  public:
    FakeHost() : updater(std::make_shared<FakeUpdater>(*this)) {}

    Updates& state() override { return updates; }
    std::expected<std::shared_ptr<platform::Updater>, std::string> build_updater() override {
        if (build_error) {
            return std::unexpected(*build_error);
        }
        return updater;
    }
    std::chrono::steady_clock::time_point now() override { return clock; }
    void emit(const OrderedJson& payload) override { events.push_back(payload.dump()); }
    void spawn(std::function<void()> task) override { task(); }
    void after(std::chrono::seconds delay, std::function<void()> task) override {
        timers.emplace_back(delay, std::move(task));
    }
    void restart() override { ++restarts; }

    UpdateRelease release(const std::string& version, std::optional<std::string> notes = std::nullopt) {
        return {version, std::move(notes), std::nullopt, "https://h/" + version, "sig-" + version};
    }
    std::optional<UpdateStatus> status() {
        return updates.status.with([](auto& status) { return status; });
    }
    std::optional<std::string> staged_version() {
        return updates.staged_update.with(
            [](auto& staged) { return staged ? std::optional(staged->release.version) : std::nullopt; });
    }

    Updates updates;
    std::shared_ptr<FakeUpdater> updater;
    std::optional<std::string> build_error;
    std::chrono::steady_clock::time_point clock{};
    std::vector<std::string> events;
    std::vector<std::pair<std::chrono::seconds, std::function<void()>>> timers;
    int restarts = 0;
};

std::expected<std::optional<UpdateRelease>, std::string> FakeUpdater::check() {
    ++checks;
    if (during_check) {
        during_check();
    }
    return offer;
}

std::expected<Bytes, std::string> FakeUpdater::download(const UpdateRelease&,
                                                        const platform::ChunkObserver& on_chunk) {
    ++downloads;
    Bytes bytes;
    for (const Chunk& chunk : chunks) {
        host_.clock += chunk.after;
        bytes.insert(bytes.end(), chunk.length, std::uint8_t{7});
        on_chunk(chunk.length, chunk.content_length);
    }
    if (download_error) {
        return std::unexpected(*download_error);
    }
    return bytes;
}

// The answer a command got.
struct Outcome : platform::Reply::Sink {
    std::optional<std::string> value; // the JSON text, keys in the order sent
    std::optional<std::string> error;
    void resolve(platform::Json v) override { value = v.dump(); }
    void resolve_ordered(OrderedJson v) override { value = v.dump(); }
    void resolve_binary(Bytes, bool) override {}
    void reject(std::string e) override { error = std::move(e); }
};

std::pair<std::shared_ptr<Outcome>, platform::Reply> reply() {
    auto outcome = std::make_shared<Outcome>();
    return {outcome, platform::Reply(outcome)};
}

const std::string kNull = "null";

std::string status_json(const std::string& version, std::uint64_t downloaded,
                        std::optional<std::uint64_t> total, bool ready, const std::string& notes = "") {
    return serialize_update_status(UpdateStatus{version, notes, downloaded, total, ready}).dump();
}

class UpdateServiceTest : public ::testing::Test {
  protected:
    std::shared_ptr<FakeHost> host_ = std::make_shared<FakeHost>();
    FakeUpdater& updater_ = *host_->updater;
};

TEST_F(UpdateServiceTest, ASuccessfulDownloadSendsThrottledProgressAndStages) {
    updater_.offer = host_->release("0.1.14", "Fixes");
    updater_.chunks = {{100, 1000, 0ms},   {100, 1000, 100ms}, {100, 1000, 201ms}, {100, 1000, 100ms},
                       {100, 1000, 200ms}, {100, 1000, 1ms},   {400, 1000, 0ms}};
    check_for_update(*host_);
    EXPECT_EQ(host_->events,
              (std::vector<std::string>{
                  status_json("0.1.14", 0, std::nullopt, false, "Fixes"),
                  status_json("0.1.14", 300, 1000, false, "Fixes"), // 301 ms after the first
                  status_json("0.1.14", 600, 1000, false, "Fixes"), // 301 ms later; 300 is not enough
                  status_json("0.1.14", 1000, 1000, true, "Fixes"),
              }));
    EXPECT_EQ(host_->staged_version(), "0.1.14");
    EXPECT_EQ((host_->updates.busy.with([](bool& busy) { return busy; })), false);

    auto [outcome, answer] = reply();
    update_status(*host_, std::move(answer));
    EXPECT_EQ(outcome->value, status_json("0.1.14", 1000, 1000, true, "Fixes"));
}

TEST_F(UpdateServiceTest, WithoutAPlainContentLengthEveryEventHasNoTotal) {
    updater_.offer = host_->release("0.1.14");
    updater_.chunks = {{10, std::nullopt, 400ms}, {10, std::nullopt, 400ms}};
    check_for_update(*host_);
    EXPECT_EQ(host_->events, (std::vector<std::string>{status_json("0.1.14", 0, std::nullopt, false),
                                                       status_json("0.1.14", 10, std::nullopt, false),
                                                       status_json("0.1.14", 20, std::nullopt, false),
                                                       status_json("0.1.14", 20, std::nullopt, true)}));
}

TEST_F(UpdateServiceTest, NoReleaseOrAFailedRequestChangesNothing) {
    for (auto offer :
         {std::expected<std::optional<UpdateRelease>, std::string>(std::nullopt),
          std::expected<std::optional<UpdateRelease>, std::string>(std::unexpected("refused"))}) {
        updater_.offer = offer;
        check_for_update(*host_);
    }
    host_->build_error = "bad key";
    check_for_update(*host_);
    EXPECT_TRUE(host_->events.empty());
    EXPECT_EQ(host_->status(), std::nullopt);
    EXPECT_EQ(updater_.checks, 2);
    EXPECT_FALSE(host_->updates.busy.with([](bool& busy) { return busy; }));
}

TEST_F(UpdateServiceTest, TheStagedVersionIsNotDownloadedAgain) {
    updater_.offer = host_->release("0.1.14");
    updater_.chunks = {{5, 5, 0ms}};
    check_for_update(*host_);
    const auto events = host_->events.size();
    check_for_update(*host_);
    EXPECT_EQ(updater_.downloads, 1);
    EXPECT_EQ(host_->events.size(), events);
    EXPECT_EQ(host_->status(), (UpdateStatus{"0.1.14", "", 5, 5, true}));
}

TEST_F(UpdateServiceTest, AFailedDownloadOrSignatureClearsTheStatusOnceAndTheNextCheckRuns) {
    for (const std::string error :
         {std::string("Download request failed with status: 404 Not Found"),
          std::string(platform::kDifferentKey), std::string("no data arrived for 60 s")}) {
        host_->events.clear();
        updater_.offer = host_->release("0.1.14");
        updater_.chunks = {{5, std::nullopt, 0ms}};
        updater_.download_error = error;
        check_for_update(*host_);
        EXPECT_EQ(host_->events,
                  (std::vector<std::string>{status_json("0.1.14", 0, std::nullopt, false), kNull}))
            << error;
        EXPECT_EQ(host_->status(), std::nullopt) << error;
        EXPECT_EQ(host_->staged_version(), std::nullopt) << error;
    }
    EXPECT_EQ(updater_.downloads, 3) << "a failed check left busy set";
}

TEST_F(UpdateServiceTest, TwoChecksAtOnceRunOne) {
    updater_.offer = host_->release("0.1.14");
    std::shared_ptr<Outcome> second;
    updater_.during_check = [&] {
        updater_.during_check = nullptr;
        auto [outcome, answer] = reply();
        second = outcome;
        update_check(host_, std::move(answer));
        EXPECT_EQ(second->value, kNull) << "the second check did not resolve at once";
    };
    auto [first, answer] = reply();
    update_check(host_, std::move(answer));
    EXPECT_EQ(first->value, kNull);
    EXPECT_EQ(updater_.checks, 1);
    EXPECT_EQ(updater_.downloads, 1);
}

TEST_F(UpdateServiceTest, InstallTakesTheStagedUpdateOnce) {
    auto install = [&] {
        auto [outcome, answer] = reply();
        update_install(*host_, std::move(answer));
        return outcome;
    };
    EXPECT_EQ(install()->error, kNoUpdateReady);

    updater_.offer = host_->release("0.1.14");
    updater_.chunks = {{3, 3, 0ms}};
    check_for_update(*host_);
    updater_.install_result =
        std::unexpected("the update could not replace /opt/Velmor.AppImage: Permission denied");
    EXPECT_EQ(install()->error, "the update could not replace /opt/Velmor.AppImage: Permission denied");
    EXPECT_EQ(host_->status(), (UpdateStatus{"0.1.14", "", 3, 3, true})) << "the status must stay ready";
    EXPECT_EQ(install()->error, kNoUpdateReady);
    EXPECT_EQ(host_->restarts, 0);

    // The next check finds the release again and downloads it anew.
    updater_.install_result = {};
    check_for_update(*host_);
    EXPECT_EQ(updater_.downloads, 2);
    updater_.verify_result = std::unexpected(std::string(platform::kSignatureFailed));
    EXPECT_EQ(install()->error, platform::kSignatureFailed);
    EXPECT_EQ(updater_.installed.size(), 1u) << "bytes that failed the check were installed";
}

TEST_F(UpdateServiceTest, AnEarlierStagedUpdateSurvivesAFailedNewerDownload) {
    updater_.offer = host_->release("0.1.14");
    updater_.chunks = {{3, 3, 0ms}};
    check_for_update(*host_);
    updater_.offer = host_->release("0.1.15");
    updater_.chunks = {{4, 4, 0ms}};
    updater_.download_error = "Download request failed with status: 500 Internal Server Error";
    check_for_update(*host_);
    EXPECT_EQ(host_->status(), std::nullopt);

    auto [outcome, answer] = reply();
    update_install(*host_, std::move(answer));
    // The call is never answered: the program is replaced (the fake restart returns, dropping it).
    EXPECT_EQ(outcome->value, std::nullopt);
    EXPECT_EQ(outcome->error, "IPC call was dropped");
    EXPECT_EQ(updater_.verified, (std::vector<std::string>{"0.1.14"}));
    ASSERT_EQ(updater_.installed.size(), 1u);
    EXPECT_EQ(updater_.installed[0], Bytes(3, 7));
    EXPECT_EQ(host_->restarts, 1);
    EXPECT_EQ(host_->staged_version(), std::nullopt);
}

TEST_F(UpdateServiceTest, TheLoopWaitsTheIntervalAfterEachCheck) {
    updater_.offer = std::unexpected("no data arrived for 60 s");
    update_loop(host_);
    EXPECT_EQ(updater_.checks, 1);
    ASSERT_EQ(host_->timers.size(), 1u);
    EXPECT_EQ(host_->timers[0].first, UPDATE_INTERVAL);
    auto next = std::move(host_->timers[0].second);
    host_->timers.clear();
    next();
    EXPECT_EQ(updater_.checks, 2) << "a timed-out check kept the next one from running";
    EXPECT_EQ(host_->timers.size(), 1u);
}

TEST(UpdateEventTest, PagesReceiveTheStatusKeysInOrder) {
    std::vector<std::string> delivered;
    platform::EventBus bus([&](platform::DocumentId, platform::CallbackId,
                               OrderedJson payload) { delivered.push_back(payload["payload"].dump()); },
                           [](std::function<void()> f) { f(); });
    bus.listen_page(1, std::string(kUpdateChangedEvent), "main", 9);
    bus.emit_ordered(std::string(kUpdateChangedEvent),
                     serialize_update_status(UpdateStatus{"0.1.14", "n", 1, 2, false}));
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(delivered[0], R"({"version":"0.1.14","notes":"n","downloaded":1,"total":2,"ready":false})");
}

} // namespace
} // namespace velmor::updates
