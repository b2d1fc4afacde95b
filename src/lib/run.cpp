#include "lib/run.h"

#include "lib/command_handler.h"
#include "lib/setup_app.h"
#include "platform/app.h"
#include "updates/updates.h"

#include <cstdio>
#include <cstdlib>

namespace velmor {

void run(int argc, char** argv) {
    platform::AppBuilder builder;
    builder.args({argv, argv + argc});
    builder.manage<updates::Updates>();
    builder.invoke_handler(invoke_handler);
    builder.setup(setup_app);
    auto app = builder.build(platform::generate_context(platform::embedded_asset_table()));
    if (!app) {
        platform::panic("error while building the app: " + app.error());
    }
    std::exit((*app)->run());
}

} // namespace velmor
