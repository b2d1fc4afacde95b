// Desktop notifications against a fake notification service on the session's own bus.
#include "lib/notify_text.h"
#include "platform/notification.h"

#include <atomic>
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>
#include <vector>

namespace velmor::platform {
namespace {

constexpr const char* kIntrospection = R"(<node>
  <interface name="org.freedesktop.Notifications">
    <method name="GetCapabilities"><arg type="as" direction="out"/></method>
    <method name="Notify">
      <arg type="s" direction="in"/><arg type="u" direction="in"/><arg type="s" direction="in"/>
      <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="as" direction="in"/>
      <arg type="a{sv}" direction="in"/><arg type="i" direction="in"/><arg type="u" direction="out"/>
    </method>
  </interface>
</node>)";

struct Shown {
    std::string app_name, summary, body;
};

// The notification service, on a thread and a bus connection of its own so that the plug-in's
// blocking calls from the test's thread can be answered.
class FakeNotificationService {
  public:
    explicit FakeNotificationService(std::vector<std::string> capabilities)
        : capabilities_(std::move(capabilities)) {
        thread_ = std::thread([this] { serve(); });
        while (!ready_)
            std::this_thread::yield();
    }
    ~FakeNotificationService() {
        g_main_loop_quit(loop_);
        thread_.join();
    }
    std::vector<Shown> shown() {
        std::lock_guard lock(mutex_);
        return shown_;
    }

  private:
    void serve() {
        GMainContext* context = g_main_context_new();
        g_main_context_push_thread_default(context);
        loop_ = g_main_loop_new(context, FALSE);
        gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
        GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
            address,
            GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                 G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, nullptr);
        g_free(address);
        GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
        static const GDBusInterfaceVTable vtable = {&FakeNotificationService::on_call, nullptr, nullptr, {}};
        g_dbus_connection_register_object(bus, "/org/freedesktop/Notifications", node->interfaces[0], &vtable,
                                          this, nullptr, nullptr);
        GVariant* owned = g_dbus_connection_call_sync(
            bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
            g_variant_new("(su)", "org.freedesktop.Notifications", 4u), nullptr, G_DBUS_CALL_FLAGS_NONE, -1,
            nullptr, nullptr);
        if (owned)
            g_variant_unref(owned);
        ready_ = true;
        g_main_loop_run(loop_);
        g_dbus_node_info_unref(node);
        g_dbus_connection_close_sync(bus, nullptr, nullptr);
        g_object_unref(bus);
        g_main_loop_unref(loop_);
        g_main_context_pop_thread_default(context);
        g_main_context_unref(context);
    }

    static void on_call(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                        GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
        auto& self = *static_cast<FakeNotificationService*>(data);
        if (g_strcmp0(method, "GetCapabilities") == 0) {
            GVariantBuilder names;
            g_variant_builder_init(&names, G_VARIANT_TYPE("as"));
            for (const auto& name : self.capabilities_)
                g_variant_builder_add(&names, "s", name.c_str());
            g_dbus_method_invocation_return_value(invocation, g_variant_new("(as)", &names));
            return;
        }
        const gchar *app_name, *icon, *summary, *body;
        guint32 replaces;
        g_variant_get(parameters, "(&su&s&s&sasa{sv}i)", &app_name, &replaces, &icon, &summary, &body,
                      nullptr, nullptr, nullptr);
        {
            std::lock_guard lock(self.mutex_);
            self.shown_.push_back({app_name, summary, body});
        }
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", 1u));
    }

    std::vector<std::string> capabilities_;
    std::thread thread_;
    std::atomic<bool> ready_ = false;
    GMainLoop* loop_ = nullptr;
    std::mutex mutex_;
    std::vector<Shown> shown_;
};

std::string repeat(char c, std::size_t n) {
    return std::string(n, c);
}

TEST(NotificationSession, BodiesAreEscapedOnlyWhereTheServiceRendersMarkup) {
    const std::string title = "Ann & <Bob>";
    // The cut lands right after "&": escaping after the cut keeps the entity whole.
    const std::string long_body = repeat('a', 299) + "&<b>bold</b>";
    struct Case {
        std::vector<std::string> capabilities;
        std::optional<std::string> body;
        std::string sent_body;
    } cases[] = {
        {{"body", "body-markup"}, "<i>hi</i> & bye", "&lt;i&gt;hi&lt;/i&gt; &amp; bye"},
        {{"body", "body-markup"}, long_body, repeat('a', 299) + "&amp;"},
        {{"body"}, "<i>hi</i> & bye", "<i>hi</i> & bye"},
        {{"body", "body-markup"}, std::nullopt, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sent_body);
        FakeNotificationService service(c.capabilities);
        NotificationPlugin plugin;
        auto text = velmor::notification_text(title, c.body);
        auto shown = plugin.show(text.title, text.body);
        ASSERT_TRUE(shown.has_value()) << shown.error();
        auto calls = service.shown();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].app_name, "Velmor");
        EXPECT_EQ(calls[0].summary, title);
        EXPECT_EQ(calls[0].body, c.sent_body);
    }
}

TEST(NotificationSession, NoServiceIsAnError) {
    NotificationPlugin plugin;
    auto shown = plugin.show("title", std::nullopt);
    ASSERT_FALSE(shown.has_value());
    EXPECT_FALSE(shown.error().empty());
}

} // namespace
} // namespace velmor::platform
