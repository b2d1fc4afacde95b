/*
 * Adapts the App to the interface the update checks and commands work through, mostly by
 * forwarding calls. Delayed tasks take a longer path: they move to the main context, where a
 * one-shot GLib timer runs them. The host keeps only a reference, so the App must outlive it and
 * the tasks that hold it.
 */
#include "updates/updates.h"

#include <glib.h>

namespace velmor::updates {
namespace {

class AppUpdateHost final : public UpdateHost {
  public:
    explicit AppUpdateHost(platform::App& app) : app_(app) {}

    Updates& state() override { return updates_state(app_); }

    std::expected<std::shared_ptr<platform::Updater>, std::string> build_updater() override {
        // A missing plug-in becomes an error value, which check_for_update drops; the loop then
        // simply tries again 900 seconds later.
        auto* plugin = app_.plugin_as<platform::UpdaterPlugin>("updater");
        if (plugin == nullptr) {
            return std::unexpected(std::string("the updater plug-in is not registered"));
        }
        return plugin->build();
    }

    std::chrono::steady_clock::time_point now() override { return std::chrono::steady_clock::now(); }

    void emit(const platform::OrderedJson& payload) override {
        app_.events().emit_ordered(std::string(kUpdateChangedEvent), payload);
    }

    void spawn(std::function<void()> task) override { app_.spawn(std::move(task)); }

    void after(std::chrono::seconds delay, std::function<void()> task) override {
        // The timer belongs to the main context; only its expiry hands work to a worker.
        app_.run_on_main([delay, task = std::move(task)]() mutable {
            g_timeout_add_seconds_full(
                G_PRIORITY_DEFAULT, static_cast<guint>(delay.count()),
                [](gpointer data) {
                    (*static_cast<std::function<void()>*>(data))();
                    // Removing the source makes the timer fire once; GLib then calls the destroy
                    // notifier below, which deletes the heap-held task.
                    return G_SOURCE_REMOVE;
                },
                new std::function<void()>(std::move(task)),
                [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
        });
    }

    void restart() override { app_.restart(); }

  private:
    platform::App& app_;
};

} // namespace

std::shared_ptr<UpdateHost> app_update_host(platform::App& app) {
    return std::make_shared<AppUpdateHost>(app);
}

Updates& updates_state(platform::App& app) {
    return app.state<Updates>();
}

} // namespace velmor::updates
