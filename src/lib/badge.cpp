/*
 * Builds a property dictionary from the count and broadcasts it as a D-Bus signal on the
 * connection it is given.
 */
#include "badge.h"

#include <algorithm>

namespace velmor {

void set_launcher_badge(GDBusConnection* bus, std::uint32_t count) {
    if (!bus)
        return;
    GVariantBuilder properties;
    g_variant_builder_init(&properties, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&properties, "{sv}", "count",
                          g_variant_new_int64(static_cast<gint64>(std::min(count, BADGE_MAX))));
    g_variant_builder_add(&properties, "{sv}", "count-visible", g_variant_new_boolean(count != 0));
    // Building the tuple consumes the builder, so it needs no clearing afterwards.
    g_dbus_connection_emit_signal(bus, nullptr, "/com/velmor/desktop/launcher",
                                  "com.canonical.Unity.LauncherEntry", "Update",
                                  g_variant_new("(sa{sv})", LAUNCHER_APP_URI, &properties), nullptr);
    // Emitting only queues the message; the flush blocks until it is written out.
    g_dbus_connection_flush_sync(bus, nullptr, nullptr);
}

} // namespace velmor
