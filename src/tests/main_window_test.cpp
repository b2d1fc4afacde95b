/*
 * Runs launched_hidden over whole argument lists and expects true just when one element equals
 * --hidden byte for byte, wherever it stands.
 */
#include "lib/main_window.h"

#include <gtest/gtest.h>

namespace velmor {
namespace {

TEST(MainWindowTest, OnlyTheExactArgumentHides) {
    struct Case {
        std::vector<std::string> args;
        bool hidden;
    };
    // Strings built with a length keep bytes a plain literal would lose: --hidden has 8
    // characters, so length 9 adds the NUL and makes it a different argument.
    const std::vector<Case> cases = {
        {{"/usr/bin/velmor"}, false},
        {{"/usr/bin/velmor", "--hidden"}, true},
        {{"/usr/bin/velmor", "tarnwick://alice", "--hidden"}, true},
        {{"--hidden"}, true}, // the program's own path is scanned too
        {{"/usr/bin/velmor", std::string("\xff\xfe", 2), "--hidden"}, true},
        {{"/usr/bin/velmor", "--Hidden"}, false},
        {{"/usr/bin/velmor", "-hidden"}, false},
        {{"/usr/bin/velmor", "--hidden=1"}, false},
        {{"/usr/bin/velmor", "--hidden "}, false},
        {{"/usr/bin/velmor", std::string("--hidden\0", 9)}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(launched_hidden(c.args), c.hidden) << ::testing::PrintToString(c.args);
    }
}

} // namespace
} // namespace velmor
