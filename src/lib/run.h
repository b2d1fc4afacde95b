// The program's start-up: assembles the shell and hands the main thread to the event loop.
#pragma once

namespace velmor {

// Never returns: the process ends with the event loop's exit code, or stops on a failure.
[[noreturn]] void run(int argc, char** argv);

} // namespace velmor
