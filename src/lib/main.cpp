#include "lib/run.h"

#include <csignal>
#include <cstdlib>

namespace {

// Before main runs: a write to a closed pipe or socket fails with EPIPE instead of ending the process.
[[gnu::constructor]] void ignore_sigpipe() {
    std::signal(SIGPIPE, SIG_IGN);
}

// WebKitGTK opens an unauthenticated remote inspector on the address in either variable, developer
// extras or not, and a client there runs script in the page. A release program drops both before
// GTK or WebKit start; its web processes inherit the cleaned environment.
void drop_inspector_variables() {
#if VELMOR_RELEASE_BUILD
    unsetenv("WEBKIT_INSPECTOR_SERVER");
    unsetenv("WEBKIT_INSPECTOR_HTTP_SERVER");
#endif
}

} // namespace

int main(int argc, char** argv) {
    drop_inspector_variables();
    velmor::run(argc, argv);
}
