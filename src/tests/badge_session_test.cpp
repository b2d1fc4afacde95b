// The launcher badge as seen by a launcher on the session bus.
#include "lib/badge.h"

#include <chrono>
#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace velmor {
namespace {

struct Update {
    std::string app_uri;
    // A signal without a "count" property leaves this at -1, a value no case expects, so a missing
    // property cannot pass for a count of 0.
    gint64 count = -1;
    bool visible = false;
};

TEST(BadgeSession, LauncherEntryUpdatesCarryTheBoundedCount) {
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    ASSERT_NE(bus, nullptr);
    // The launcher listens on a connection of its own, as a separate process would.
    gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    GDBusConnection* launcher = g_dbus_connection_new_for_address_sync(
        address,
        GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                             G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
    g_free(address);
    ASSERT_NE(launcher, nullptr);
    std::optional<Update> received;
    // Sender and path are left open, so the interface and signal name decide what arrives. The
    // callback runs on the main context that is the default here, which the wait loop below
    // iterates. It writes into `received` on this stack frame, so the subscription has to end
    // before the test returns.
    guint subscription = g_dbus_connection_signal_subscribe(
        launcher, nullptr, "com.canonical.Unity.LauncherEntry", "Update", nullptr, nullptr,
        G_DBUS_SIGNAL_FLAGS_NONE,
        [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters,
           gpointer data) {
            Update update;
            const gchar* uri = nullptr;
            GVariant* properties = nullptr;
            // "&s" borrows the text from `parameters`, so `uri` is not freed; "@a{sv}" hands out a
            // reference that is released below.
            g_variant_get(parameters, "(&s@a{sv})", &uri, &properties);
            update.app_uri = uri;
            g_variant_lookup(properties, "count", "x", &update.count);
            // For "b" a whole gboolean is written, which is an int, so the bool in Update cannot
            // be the target itself.
            gboolean visible = FALSE;
            g_variant_lookup(properties, "count-visible", "b", &visible);
            update.visible = visible;
            g_variant_unref(properties);
            *static_cast<std::optional<Update>*>(data) = update;
        },
        &received, nullptr);
    // Make sure the match rule is in place before the first signal.
    g_dbus_connection_flush_sync(launcher, nullptr, nullptr);
    // The flush only sends the match request. The bus handles one connection's messages in order,
    // so an answer to this later call means the rule has been processed.
    GVariant* ping = g_dbus_connection_call_sync(launcher, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                 "org.freedesktop.DBus", "GetId", nullptr, nullptr,
                                                 G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
    g_variant_unref(ping);

    struct Case {
        std::uint32_t count;
        gint64 shown;
        bool visible;
    } cases[] = {
        {7, 7, true}, {0, 0, false}, {9999, 9999, true}, {12000, 9999, true}, {4294967295u, 9999, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        // Without this the update of the previous case would end the wait at once and be compared
        // with the wrong numbers.
        received.reset();
        set_launcher_badge(bus, c.count);
        // The iteration below does not block, so the deadline is also checked while no signal
        // arrives.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!received && std::chrono::steady_clock::now() < deadline)
            g_main_context_iteration(nullptr, FALSE);
        ASSERT_TRUE(received.has_value());
        EXPECT_EQ(received->app_uri, "application://Velmor.desktop");
        EXPECT_EQ(received->count, c.shown);
        EXPECT_EQ(received->visible, c.visible);
    }
    set_launcher_badge(nullptr, 3); // no bus: dropped quietly
    g_dbus_connection_signal_unsubscribe(launcher, subscription);
    g_object_unref(launcher);
    g_object_unref(bus);
}

} // namespace
} // namespace velmor
