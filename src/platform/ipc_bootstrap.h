// The page side of the IPC bridge, injected at document start into the top frame of documents on
// the asset origin. It keeps the invoke key in a closure and exposes window.__SHELL__:
//   invoke(cmd, args?, body?) -> Promise (rejects with the shell's error text, a string)
//   transformCallback(fn, once?) -> id; unregisterCallback(id); _deliver(id, payload); os
#pragma once

#include <string>
#include <string_view>

namespace velmor::platform {

std::string ipc_bootstrap_script(std::string_view invoke_key, std::string_view os_name);

} // namespace velmor::platform
