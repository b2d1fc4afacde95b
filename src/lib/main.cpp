#include "lib/run.h"

#include <csignal>

namespace {

// Before main runs: a write to a closed pipe or socket fails with EPIPE instead of ending the process.
[[gnu::constructor]] void ignore_sigpipe() {
    std::signal(SIGPIPE, SIG_IGN);
}

} // namespace

int main(int argc, char** argv) {
    velmor::run(argc, argv);
}
