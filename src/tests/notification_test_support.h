// A notification service on the session bus: owns org.freedesktop.Notifications, answers
// GetCapabilities with the given names and records every Notify call. It serves on a thread and a
// bus connection of its own, so blocking calls from the caller's thread are answered.
#pragma once

#include <atomic>
#include <functional>
#include <gio/gio.h>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace velmor::test_support {

// Holds copies, because the strings read from a D-Bus message belong to that message and go with
// it.
struct Shown {
    std::string app_name, summary, body;
};

// Two threads use an object of this class: the owner's, and the one that runs serve and on_call.
// The mutex guards the recorded calls, the atomics carry the start-up state, and the capabilities
// and the listener are not changed after construction.
class FakeNotificationService {
  public:
    using Listener = std::function<void(const Shown&)>;

    explicit FakeNotificationService(std::vector<std::string> capabilities, Listener on_shown = {})
        : capabilities_(std::move(capabilities)), on_shown_(std::move(on_shown)) {
        // Started in the body and not in the initializer list: thread_ is declared before ready_,
        // the mutex and the list of calls, and serve must not touch those before they are
        // constructed.
        thread_ = std::thread([this] { serve(); });
        // Waits until the name request has been answered, so a test may call the service as soon
        // as the constructor returns.
        while (!ready_)
            std::this_thread::yield();
    }
    ~FakeNotificationService() {
        // Ends the loop in serve, which then cleans up on its own thread. The join has to come
        // before the members are destroyed, since that thread uses them through this.
        g_main_loop_quit(loop_);
        thread_.join();
    }
    // The serving thread and the registered bus object both hold this address, so the object must
    // not be copied or moved.
    FakeNotificationService(const FakeNotificationService&) = delete;
    FakeNotificationService& operator=(const FakeNotificationService&) = delete;

    std::vector<Shown> shown() {
        // The bus thread may be appending at the same moment, so the caller gets a copy made under
        // the lock.
        std::lock_guard lock(mutex_);
        return shown_;
    }
    /** Whether the bus gave this service the name. */
    bool owns_name() const { return owns_name_; }

  private:
    // GDBus checks incoming calls against this description and refuses unknown methods or wrong
    // argument types itself. That is why on_call can treat whatever is not GetCapabilities as
    // Notify and unpack it unchecked. A change to the arguments here needs the same change in its
    // format string.
    static constexpr const char* kIntrospection = R"(<node>
  <interface name="org.freedesktop.Notifications">
    <method name="GetCapabilities"><arg type="as" direction="out"/></method>
    <method name="Notify">
      <arg type="s" direction="in"/><arg type="u" direction="in"/><arg type="s" direction="in"/>
      <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="as" direction="in"/>
      <arg type="a{sv}" direction="in"/><arg type="i" direction="in"/><arg type="u" direction="out"/>
    </method>
  </interface>
</node>)";

    void serve() {
        GMainContext* context = g_main_context_new();
        // GDBus delivers method calls to the context that is the thread default when the object is
        // registered, so this must come before the registration; otherwise the loop below would
        // never see them.
        g_main_context_push_thread_default(context);
        loop_ = g_main_loop_new(context, FALSE);
        gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
        // A private connection and not the shared one from g_bus_get_sync: it can be closed at the
        // end without cutting off other users in the process.
        GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
            address,
            GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                 G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, nullptr);
        g_free(address);
        GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
        static const GDBusInterfaceVTable vtable = {&FakeNotificationService::on_call, nullptr, nullptr, {}};
        // Registered before the name is requested, so a client that finds the name also finds the
        // object behind it.
        g_dbus_connection_register_object(bus, "/org/freedesktop/Notifications", node->interfaces[0], &vtable,
                                          this, nullptr, nullptr);
        GVariant* owned = g_dbus_connection_call_sync(
            bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
            g_variant_new("(su)", "org.freedesktop.Notifications", 4u), G_VARIANT_TYPE("(u)"),
            G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
        // A failed request leaves owns_name_ false and the constructor still returns; owns_name()
        // tells the test about it.
        if (owned) {
            guint32 answer = 0;
            g_variant_get(owned, "(u)", &answer);
            owns_name_ = answer == 1; // DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER
            g_variant_unref(owned);
        }
        // Stored last: once the constructor sees it, loop_ and owns_name_ are visible to that
        // thread as well.
        ready_ = true;
        g_main_loop_run(loop_);
        g_dbus_node_info_unref(node);
        // Closing the connection makes the bus release the name. It is done synchronously before
        // the thread ends, so the name is free once the destructor has joined.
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
            // g_variant_new consumes the builder, so it needs no clearing.
            g_dbus_method_invocation_return_value(invocation, g_variant_new("(as)", &names));
            return;
        }
        const gchar *app_name, *icon, *summary, *body;
        guint32 replaces;
        // The & formats lend pointers into the message instead of allocating, so nothing is freed
        // here. The three nulls skip the actions, the hints and the timeout.
        g_variant_get(parameters, "(&su&s&s&sasa{sv}i)", &app_name, &replaces, &icon, &summary, &body,
                      nullptr, nullptr, nullptr);
        Shown shown{app_name, summary, body};
        {
            // The lock ends with this block, before the listener runs: a listener that calls
            // shown() would otherwise lock the same mutex twice and hang.
            std::lock_guard lock(self.mutex_);
            self.shown_.push_back(shown);
        }
        // Runs on the serving thread and before the reply, so a caller blocked in Notify waits for
        // the listener too.
        if (self.on_shown_)
            self.on_shown_(shown);
        // Every notification gets the id 1. As the call was recorded before this reply, a caller
        // who has the answer finds it in shown().
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", 1u));
    }

    std::vector<std::string> capabilities_;
    Listener on_shown_;
    std::thread thread_;
    std::atomic<bool> ready_ = false;
    std::atomic<bool> owns_name_ = false;
    GMainLoop* loop_ = nullptr;
    std::mutex mutex_;
    std::vector<Shown> shown_;
};

} // namespace velmor::test_support
