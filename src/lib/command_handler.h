// The handler of the shell's own IPC commands.
#pragma once

#include "platform/app.h"
#include "platform/ipc.h"

namespace velmor {

// Takes one admitted own command and answers its reply; false when it does not take the name.
bool invoke_handler(platform::App& app, platform::IpcCall& call, platform::Reply& reply);

} // namespace velmor
