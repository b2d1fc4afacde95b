#include "lib/command_handler.h"

namespace velmor {

bool invoke_handler(platform::App& app, platform::IpcCall& call, platform::Reply& reply) {
    (void)app;
    (void)call;
    (void)reply;
    return false;
}

} // namespace velmor
