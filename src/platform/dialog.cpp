#include "platform/dialog.h"

namespace velmor::platform {
namespace {

// confirm answers false at once: the call it makes is refused, and a page must not read a pending
// answer as a yes.
constexpr std::string_view kDialogScript = R"js((() => {
  const ask = (command, message) =>
    window.__SHELL__.invoke(command, { message: String(message ?? "") }).catch(() => {});
  window.alert = (message) => { ask("plugin:dialog|message", message); };
  window.confirm = (message) => { ask("plugin:dialog|confirm", message); return false; };
})();)js";

} // namespace

std::vector<std::string> DialogPlugin::page_scripts() const {
    return {std::string(kDialogScript)};
}

} // namespace velmor::platform
