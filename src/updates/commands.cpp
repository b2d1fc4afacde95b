/*
 * Answers the three update commands from the shared state. A check runs on a worker and replies
 * when it ends, while status and install work on the calling thread.
 */
#include "updates/updates.h"

namespace velmor::updates {

void update_check(const std::shared_ptr<UpdateHost>& host, platform::Reply reply) {
    // std::function needs a copyable callable, so the moved reply is shared by pointer.
    auto pending = std::make_shared<platform::Reply>(std::move(reply));
    host->spawn([host, pending] {
        check_for_update(*host);
        pending->resolve(nullptr);
    });
}

void update_status(UpdateHost& host, platform::Reply reply) {
    auto status = host.state().status.with([](const std::optional<UpdateStatus>& status) { return status; });
    reply.resolve_ordered(serialize_update_status(status));
}

void update_install(UpdateHost& host, platform::Reply reply) {
    // 1. The slot is emptied whatever follows.
    auto staged = host.state().staged_update.with(
        [](std::optional<StagedUpdate>& staged) { return std::exchange(staged, std::nullopt); });
    if (!staged) {
        reply.reject(std::string(kNoUpdateReady));
        return;
    }
    // A failure here or in the install leaves the slot empty, so a later check can download the
    // same version again.
    if (auto verified = staged->updater->verify(staged->release, staged->bytes); !verified) {
        reply.reject(verified.error());
        return;
    }
    if (auto installed = staged->updater->install(staged->bytes); !installed) {
        reply.reject(installed.error());
        return;
    }
    // Frees the updater and the bytes now, since restart does not return to run destructors.
    staged.reset();
    // The call never resolves: the program is replaced.
    host.restart();
}

} // namespace velmor::updates
