// The one main window: its attributes, finding it, bringing it forward and closing to the tray.
#pragma once

#include "platform/app.h"

#include <string>
#include <vector>

namespace velmor {

inline constexpr platform::Size MAIN_WINDOW_SIZE{1180, 760};
inline constexpr platform::Size MAIN_WINDOW_MIN_SIZE{380, 560};
inline constexpr std::string_view kMainWindowLabel = "main";

// True when any argument (the program's path included) is exactly "--hidden".
bool launched_hidden(const std::vector<std::string>& args);

platform::WindowOptions main_window_options(const platform::RunContext& context, bool hidden);

// The webview window labelled "main", or null.
platform::Window* main_window(platform::App& app);

// Un-minimises, shows and focuses the window, in that order; does nothing for null.
void reveal_window(platform::Window* window);

// Every close request of the window hides it instead.
void hide_on_close(platform::Window& window);

// The web client goes on while the window is hidden (started hidden or closed to the tray): its
// timers, and so its realtime socket's reconnects and its polls, keep their pace.
void keep_running_while_hidden(platform::Window& window);

} // namespace velmor
