/*
 * Assembles the application and runs it to the end of the process. The terminate handler goes in
 * first, then the invoke key is drawn and the builder collects plug-ins, managed state, the
 * command handler and the setup step. The run context is generated on a helper thread, and only
 * then does the builder create the App. Failures on this path end in a panic.
 */
#include "lib/run.h"

#include "lib/command_handler.h"
#include "lib/deep_links.h"
#include "lib/keychain_cache.h"
#include "lib/setup_app.h"
#include "platform/app.h"
#include "platform/autostart.h"
#include "platform/deep_link.h"
#include "platform/dialog.h"
#include "platform/http_bridge.h"
#include "platform/notification.h"
#include "platform/opener.h"
#include "platform/single_instance.h"
#include "platform/updater.h"
#include "platform/websocket_bridge.h"
#include "updates/updates.h"

#include <cstdlib>
#include <cstring>
#include <exception>
#include <pthread.h>

namespace velmor {

namespace {

constexpr std::size_t kStartupStackBytes = 8 * 1024 * 1024;

// A panic with the exception's message, or "panic" (no unwinding).
[[noreturn]] void on_terminate() {
    // There is no current exception when terminate was called for another reason, such as
    // destroying a joinable thread. That case and exceptions not derived from std::exception both
    // reach the plain "panic" below.
    if (auto current = std::current_exception()) {
        try {
            std::rethrow_exception(current);
        } catch (const std::exception& error) {
            platform::panic(error.what());
        } catch (...) {
        }
    }
    platform::panic("panic");
}

// Builds the run context on a thread with an 8 MiB stack while the caller waits.
platform::RunContext build_context_on_startup_thread() {
    struct Job {
        const platform::AssetTable* assets;
        platform::RunContext context;
    } job{&platform::embedded_asset_table(), {}};

    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, kStartupStackBytes);
    pthread_t thread;
    int error = pthread_create(
        &thread, &attributes,
        [](void* data) -> void* {
            auto& job = *static_cast<Job*>(data);
            job.context = platform::generate_context(*job.assets);
            return nullptr;
        },
        &job);
    // The attributes matter only while the thread is being created, so they can go before the
    // error check.
    pthread_attr_destroy(&attributes);
    if (error != 0) {
        platform::panic(std::string("unable to create thread with 8MiB stack: ") + std::strerror(error));
    }
    // The thread writes into `job` on this stack frame, so the join must come before the context
    // is read or the function returns.
    pthread_join(thread, nullptr);
    return std::move(job.context);
}

} // namespace

void run(int argc, char** argv) {
    std::set_terminate(on_terminate);

    auto key = platform::new_invoke_key();
    if (!key) {
        platform::panic(key.error());
    }

    platform::AppBuilder builder;
    builder.invoke_key(*key).args({argv, argv + argc});

    // The builder keeps this order, and the plug-ins are initialized in it, the single-instance
    // one first.
    builder.plugin(std::make_unique<platform::SingleInstancePlugin>(on_second_instance));
    builder.plugin(std::make_unique<platform::DeepLinkPlugin>());
    builder.plugin(std::make_unique<platform::HttpBridge>());
    builder.plugin(std::make_unique<platform::WebSocketBridge>());
    builder.plugin(std::make_unique<platform::NotificationPlugin>());
    builder.plugin(std::make_unique<platform::OpenerPlugin>());
    builder.plugin(std::make_unique<platform::DialogPlugin>());
    builder.plugin(std::make_unique<platform::UpdaterPlugin>());
    // The same text that launched_hidden looks for in the arguments.
    builder.plugin(std::make_unique<platform::AutostartPlugin>(std::vector<std::string>{"--hidden"}));

    builder.manage<updates::Updates>();
    builder.manage<KeychainCache>();

    builder.invoke_handler(invoke_handler);
    builder.setup(setup_app);

    auto app = builder.build(build_context_on_startup_thread());
    if (!app) {
        platform::panic("error while building the app: " + app.error());
    }
    // std::exit does not destroy local objects, so `app` and its windows are not torn down here.
    std::exit((*app)->run());
}

} // namespace velmor
