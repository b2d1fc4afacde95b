// The launcher badge: the unread count shown on the program's launcher entry.
#pragma once

#include <cstdint>
#include <gio/gio.h>

namespace velmor {

inline constexpr std::uint32_t BADGE_MAX = 9999;
inline constexpr const char* LAUNCHER_APP_URI = "application://Velmor.desktop";

// Announces the count on the bus as a launcher-entry update: min(count, BADGE_MAX), hidden for 0.
// A failure is dropped: the badge is a courtesy of the desktop.
void set_launcher_badge(GDBusConnection* bus, std::uint32_t count);

} // namespace velmor
