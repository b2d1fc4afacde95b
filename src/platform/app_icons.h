// The application icons in the user's hicolor icon theme, so that launchers and notifications
// show them for the desktop entries' Icon key.
#pragma once

#include "run_context.h"

#include <expected>
#include <span>
#include <string>

namespace velmor::platform {

// Writes each icon as $XDG_DATA_HOME/icons/hicolor/<size>x<size>/apps/<name>.png, leaving files
// that already hold the same bytes alone.
std::expected<void, std::string> install_app_icons(std::span<const AppIcon> icons, const std::string& name);

} // namespace velmor::platform
