// The update service: the managed `Updates` state, the periodic check with its download, the
// "update-changed" event and the three update commands.
#pragma once

#include "platform/app.h"
#include "platform/updater.h"
#include "updates/guarded.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace velmor::updates {

inline constexpr std::chrono::seconds UPDATE_INTERVAL{900};
inline constexpr std::chrono::milliseconds PROGRESS_EMIT_INTERVAL{300};
inline constexpr std::string_view kUpdateChangedEvent = "update-changed";
inline constexpr std::string_view kNoUpdateReady = "no update is ready";

struct UpdateStatus {
    std::string version;
    std::string notes; // "" when the release has none
    std::uint64_t downloaded = 0;
    std::optional<std::uint64_t> total;
    bool ready = false;

    bool operator==(const UpdateStatus&) const = default;
};

// {"version", "notes", "downloaded", "total", "ready"} in that order, or null.
platform::OrderedJson serialize_update_status(const std::optional<UpdateStatus>& status);

// A verified release and its bytes, with the updater (and so the settings) that fetched it.
struct StagedUpdate {
    std::shared_ptr<platform::Updater> updater;
    platform::UpdateRelease release;
    platform::Bytes bytes;
};

// Each field behind its own lock; no two are held together, none across a wait.
struct Updates {
    Guarded<std::optional<StagedUpdate>> staged_update;
    Guarded<std::optional<UpdateStatus>> status;
    Guarded<bool> busy;
};

// What the service acts through: the App in the program, a fake in tests.
class UpdateHost {
  public:
    virtual ~UpdateHost() = default;
    virtual Updates& state() = 0;
    // A fresh updater from the updater plug-in's settings.
    virtual std::expected<std::shared_ptr<platform::Updater>, std::string> build_updater() = 0;
    virtual std::chrono::steady_clock::time_point now() = 0;
    // Broadcasts "update-changed" to every listener; failures are ignored.
    virtual void emit(const platform::OrderedJson& payload) = 0;
    // Runs the task on a worker thread of the async runtime.
    virtual void spawn(std::function<void()> task) = 0;
    // Runs the task once after the delay, from a main-context timer (no worker waits meanwhile).
    virtual void after(std::chrono::seconds delay, std::function<void()> task) = 0;
    // Restarts the program; does not return in the program.
    virtual void restart() = 0;
};

// The host over the App, its updater plug-in and its event bus.
std::shared_ptr<UpdateHost> app_update_host(platform::App& app);

// The managed state; a missing one stops the process naming `Updates`.
Updates& updates_state(platform::App& app);

// Starts `update_loop` on the async runtime (the setup step calls it once).
void spawn_update_loop(platform::App& app);
// A check now, then again UPDATE_INTERVAL after each check has ended, for ever.
void update_loop(const std::shared_ptr<UpdateHost>& host);
// One single-flight check with its download; reports nothing to its caller.
void check_for_update(UpdateHost& host);
// Broadcasts the current status (or null).
void emit_update_changed(UpdateHost& host);

// The commands: "update_check" resolves null once its check has ended; "update_status" the status;
// "update_install" installs the staged update and restarts, or fails with a text.
void update_check(const std::shared_ptr<UpdateHost>& host, platform::Reply reply);
void update_status(UpdateHost& host, platform::Reply reply);
void update_install(UpdateHost& host, platform::Reply reply);

} // namespace velmor::updates
