#include "updates/updates.h"

namespace velmor::updates {
namespace {

// Clears `busy` however the check ends.
class BusyRelease {
  public:
    explicit BusyRelease(Updates& state) : state_(state) {}
    ~BusyRelease() {
        state_.busy.with([](bool& busy) { busy = false; });
    }
    BusyRelease(const BusyRelease&) = delete;
    BusyRelease& operator=(const BusyRelease&) = delete;

  private:
    Updates& state_;
};

} // namespace

void emit_update_changed(UpdateHost& host) {
    auto status = host.state().status.with([](const std::optional<UpdateStatus>& status) { return status; });
    host.emit(serialize_update_status(status));
}

void check_for_update(UpdateHost& host) {
    Updates& state = host.state();
    // 1. Single flight.
    if (state.busy.with([](bool& busy) { return std::exchange(busy, true); })) {
        return;
    }
    BusyRelease release_busy(state);

    // 2-3. The updater and the offered release; errors and "no release" change nothing.
    auto updater = host.build_updater();
    if (!updater) {
        return;
    }
    auto offered = (*updater)->check();
    if (!offered || !*offered) {
        return;
    }
    platform::UpdateRelease release = std::move(**offered);

    // 4. The offered version is already staged.
    bool staged = state.staged_update.with([&](const std::optional<StagedUpdate>& staged) {
        return staged && staged->release.version == release.version;
    });
    if (staged) {
        return;
    }

    // 5. A new download begins.
    state.status.with([&](std::optional<UpdateStatus>& status) {
        status = UpdateStatus{release.version, release.notes.value_or(""), 0, std::nullopt, false};
    });
    emit_update_changed(host);
    auto last_event = host.now();

    // 6-7. The download with throttled progress, then the signature check.
    auto bytes = (*updater)->download(release, [&](std::size_t length, std::optional<std::uint64_t> total) {
        state.status.with([&](std::optional<UpdateStatus>& status) {
            if (status) {
                status->downloaded += length;
                status->total = total;
            }
        });
        if (auto now = host.now(); now - last_event > PROGRESS_EMIT_INTERVAL) {
            last_event = now;
            emit_update_changed(host);
        }
    });

    if (!bytes) {
        // 9. Failure: the status goes, an earlier staged update stays; the error is dropped.
        state.status.with([](std::optional<UpdateStatus>& status) { status.reset(); });
        emit_update_changed(host);
        return;
    }
    // 8. Ready and staged.
    state.status.with([](std::optional<UpdateStatus>& status) {
        if (status) {
            status->ready = true;
        }
    });
    state.staged_update.with([&](std::optional<StagedUpdate>& staged) {
        staged = StagedUpdate{*updater, std::move(release), std::move(*bytes)};
    });
    emit_update_changed(host);
    // 10. `busy` is cleared by release_busy.
}

} // namespace velmor::updates
