// The real program in a desktop session of its own: the hidden start with the tray exported, the tray
// menu read and clicked over D-Bus, closing to the tray, a second launch and "Quit".
//
// The test bus has no tray host, so the test is the StatusNotifierWatcher the tray registers with;
// the window is observed and sent close requests on the X display.
#include <chrono>
#include <dlfcn.h>
#include <filesystem>
#include <functional>
#include <gio/gio.h>
#include <glib-unix.h>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Xlib's macros (None, Bool, Status) would clash with the test framework's names: it comes last.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

using namespace std::chrono_literals;

// The built program sits at the top of the build tree, two levels above the generated sources.
std::string program_path() {
    // An unset variable gives an empty path, which SetUp reports as a missing program. With
    // /b/src/gen the joined path is /b/src/gen/../../velmor, and normalising it as text gives
    // /b/velmor.
    const char* generated = g_getenv("VELMOR_GENERATED_DIR");
    return generated ? (std::filesystem::path(generated) / ".." / ".." / "velmor").lexically_normal().string()
                     : std::string();
}

// Runs the default main context until the condition holds or the time is up.
bool wait_until(const std::function<bool()>& condition, std::chrono::milliseconds timeout = 20s) {
    // The condition is tested before the clock, so one that already holds succeeds even with a
    // zero timeout. A steady clock keeps the limit independent of changes to the system time.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        // This non-blocking turn is where child exits, watcher method calls and the name-acquired
        // callback get dispatched. A plain sleep would leave conditions that depend on them false
        // for ever.
        g_main_context_iteration(nullptr, FALSE);
        g_usleep(10000);
    }
    return true;
}

// One launch of the program, with its standard output on a pipe and its exit recorded by a GLib
// child watch. The watch reports through the default main context, so the exit becomes known only
// while wait_until, or something else, runs that context.
class Program {
  public:
    // `probe`: a page script (the body of a function) the program runs after every page load and
    // reports on its standard output, which the test reads.
    explicit Program(const std::vector<std::string>& args, const std::string& probe = {}) {
        // argv holds bare pointers into path and owned, so neither string storage may change or go
        // before the spawn call returns. The copy in owned supplies the mutable char pointers the
        // call takes.
        std::vector<char*> argv;
        std::string path = program_path();
        argv.push_back(path.data());
        std::vector<std::string> owned = args;
        for (std::string& arg : owned) {
            argv.push_back(arg.data());
        }
        argv.push_back(nullptr);
        // This is a copy of the test's environment, so the script variable set below reaches this
        // child alone and later launches without a probe do not inherit it.
        char** env = g_get_environ();
        if (!probe.empty()) {
            probe_path_ = (std::filesystem::path(g_get_user_runtime_dir()) / "probe.js").string();
            g_file_set_contents(probe_path_.c_str(), probe.c_str(), -1, nullptr);
            // The call may move the array, so its result has to replace the old pointer.
            env = g_environ_setenv(env, "VELMOR_TEST_SCRIPT", probe_path_.c_str(), TRUE);
        }
        GError* error = nullptr;
        // DO_NOT_REAP_CHILD leaves the exit status for the child watch added below; without it
        // GLib would detach the child and the status would be lost. Only standard output is piped,
        // and path is used as given, with no search in PATH.
        started_ = g_spawn_async_with_pipes(nullptr, argv.data(), env, G_SPAWN_DO_NOT_REAP_CHILD, nullptr,
                                            nullptr, &pid_, nullptr, &stdout_, nullptr, &error);
        g_strfreev(env);
        if (!started_) {
            ADD_FAILURE() << "cannot start " << path << ": " << error->message;
            g_error_free(error);
            return;
        }
        // Without this, reading in output() would block until the program wrote more or closed its
        // end.
        g_unix_set_fd_nonblocking(stdout_, TRUE, nullptr);
        g_child_watch_add(pid_, on_exit, this);
    }
    ~Program() {
        // A child still running is killed, and the wait gives on_exit, which holds a pointer to
        // this object, up to 5 seconds to run before the object goes. A failed start or a known
        // exit skips both.
        if (started_ && !exit_status_) {
            kill(pid_, SIGKILL);
            wait_until([this] { return exit_status_.has_value(); }, 5s);
        }
        if (stdout_ >= 0) {
            close(stdout_);
        }
    }

    // The standard output so far.
    const std::string& output() {
        char chunk[4096];
        ssize_t count = 0;
        // The loop takes what is in the pipe now and stops at end of file (0) or when nothing is
        // waiting (-1). Text gathered by earlier calls stays in output_, so callers see the whole
        // output each time.
        while (stdout_ >= 0 && (count = read(stdout_, chunk, sizeof chunk)) > 0) {
            output_.append(chunk, static_cast<std::size_t>(count));
        }
        return output_;
    }

    // The number of page loads the probe has reported.
    std::size_t probe_reports() {
        std::size_t count = 0;
        // The first search goes through output() to drain the pipe; the following ones use output_
        // directly, so the text does not change during the count. Occurrences are counted, not
        // lines.
        for (std::size_t at = output().find("VELMOR-PROBE"); at != std::string::npos;
             at = output_.find("VELMOR-PROBE", at + 1)) {
            ++count;
        }
        return count;
    }

    // This reads the last recorded state and does not ask the system, so it is as fresh as the
    // last turn of the main context.
    bool running() const { return started_ && !exit_status_; }
    // The exit code once the process has ended normally, else nullopt.
    std::optional<int> wait_for_exit(std::chrono::milliseconds timeout = 20s) {
        // The result of the wait is ignored because a timeout shows below as a missing status. A
        // program killed by a signal also gives nullopt, which never equals an expected exit code
        // of 0.
        wait_until([this] { return exit_status_.has_value(); }, timeout);
        if (!exit_status_ || !WIFEXITED(*exit_status_)) {
            return std::nullopt;
        }
        // The stored value is the raw wait status, in which an exit code of 1 appears on Linux as
        // 256; the macro extracts the code.
        return WEXITSTATUS(*exit_status_);
    }

  private:
    static void on_exit(GPid pid, int status, gpointer self) {
        g_spawn_close_pid(pid);
        static_cast<Program*>(self)->exit_status_ = status;
    }

    // Stays false when the spawn fails, and then pid_ and exit_status_ mean nothing.
    bool started_ = false;
    GPid pid_ = 0;
    int stdout_ = -1;
    std::string output_;
    std::string probe_path_;
    // Empty until on_exit has run; having a value is what marks the process as ended.
    std::optional<int> exit_status_;
};

// Plays the desktop's StatusNotifierWatcher and records the items that register.
class FakeWatcher {
  public:
    // The object is registered before the name is requested, so a client that sees the name appear
    // can call the object at once. The name arrives by callback, hence the wait at the end.
    FakeWatcher() {
        connection_ = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
        GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
        static const GDBusInterfaceVTable vtable = {on_method, on_get_property, nullptr, {}};
        registration_ = g_dbus_connection_register_object(
            connection_, "/StatusNotifierWatcher", node->interfaces[0], &vtable, this, nullptr, nullptr);
        // The registration keeps its own reference to the interface description, so the parsed
        // tree can be released here.
        g_dbus_node_info_unref(node);
        owner_ = g_bus_own_name_on_connection(connection_, "org.kde.StatusNotifierWatcher",
                                              G_BUS_NAME_OWNER_FLAGS_NONE, on_name_acquired, nullptr, this,
                                              nullptr);
        wait_until([this] { return owned_; });
    }
    // The name is given up first, so that clients see the watcher leave before its object stops
    // answering.
    ~FakeWatcher() {
        g_bus_unown_name(owner_);
        g_dbus_connection_unregister_object(connection_, registration_);
        g_object_unref(connection_);
    }

    GDBusConnection* connection() const { return connection_; }
    bool owned() const { return owned_; }

    // The address of one tray item: both parts are needed for each later call to it.
    struct Item {
        std::string bus_name;
        std::string object_path;
    };
    const std::vector<Item>& items() const { return items_; }

  private:
    static constexpr const char* kIntrospection = R"(<node>
  <interface name="org.kde.StatusNotifierWatcher">
    <method name="RegisterStatusNotifierItem"><arg name="service" type="s" direction="in"/></method>
    <method name="RegisterStatusNotifierHost"><arg name="service" type="s" direction="in"/></method>
    <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
    <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
    <property name="ProtocolVersion" type="i" access="read"/>
    <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
  </interface>
</node>)";

    static void on_name_acquired(GDBusConnection*, const char*, gpointer self) {
        static_cast<FakeWatcher*>(self)->owned_ = true;
    }

    static void on_method(GDBusConnection*, const char* sender, const char*, const char*, const char* method,
                          GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
        auto* self = static_cast<FakeWatcher*>(data);
        // A host registration falls through to the same empty reply and is not recorded.
        if (g_strcmp0(method, "RegisterStatusNotifierItem") == 0) {
            const char* service = nullptr;
            g_variant_get(parameters, "(&s)", &service);
            // An item names itself by its object path (on the sender's connection) or by a bus name.
            if (service[0] == '/') {
                // For example, sender :1.7 with service /org/x/tray is stored as that pair. A
                // service such as org.x.Tray is stored in the other branch with the conventional
                // path /StatusNotifierItem.
                self->items_.push_back({sender, service});
            } else {
                self->items_.push_back({service, "/StatusNotifierItem"});
            }
        }
        // A null value is sent as an empty reply. Every call must be answered, or its sender would
        // wait until its timeout.
        g_dbus_method_invocation_return_value(invocation, nullptr);
    }

    static GVariant* on_get_property(GDBusConnection*, const char*, const char*, const char*,
                                     const char* property, GError**, gpointer data) {
        auto* self = static_cast<FakeWatcher*>(data);
        // Answering true tells items that a tray host is present, although the test draws nothing.
        if (g_strcmp0(property, "IsStatusNotifierHostRegistered") == 0) {
            return g_variant_new_boolean(TRUE);
        }
        if (g_strcmp0(property, "ProtocolVersion") == 0) {
            return g_variant_new_int32(0);
        }
        // The remaining declared property is the item list, so it needs no name check. Each entry
        // joins bus name and path, as in :1.7/org/x/tray.
        GVariantBuilder names;
        g_variant_builder_init(&names, G_VARIANT_TYPE("as"));
        for (const Item& item : self->items_) {
            g_variant_builder_add(&names, "s", (item.bus_name + item.object_path).c_str());
        }
        return g_variant_builder_end(&names);
    }

    GDBusConnection* connection_ = nullptr;
    unsigned registration_ = 0;
    unsigned owner_ = 0;
    bool owned_ = false;
    std::vector<Item> items_;
};

// Synchronous D-Bus call; the reply or null.
GVariant* call(GDBusConnection* connection, const std::string& bus_name, const std::string& path,
               const char* interface, const char* method, GVariant* parameters, const char* reply_type) {
    // The call consumes the floating parameters, and the caller must unref a non-null reply. A
    // D-Bus error, a reply of another type and a wait of over 5 seconds all end as null, which
    // lets callers simply poll again.
    return g_dbus_connection_call_sync(connection, bus_name.c_str(), path.c_str(), interface, method,
                                       parameters, G_VARIANT_TYPE(reply_type), G_DBUS_CALL_FLAGS_NONE, 5000,
                                       nullptr, nullptr);
}

// A text property of the tray item ("IconThemePath", "IconName", "Menu").
std::string item_property(GDBusConnection* connection, const FakeWatcher::Item& item, const char* name) {
    GVariant* reply = call(connection, item.bus_name, item.object_path, "org.freedesktop.DBus.Properties",
                           "Get", g_variant_new("(ss)", "org.kde.StatusNotifierItem", name), "(v)");
    if (reply == nullptr) {
        return {};
    }
    GVariant* value = nullptr;
    // Get wraps its answer in a variant, which is unpacked here into a new reference.
    g_variant_get(reply, "(v)", &value);
    // This accessor takes object paths as well as strings, which is why "Menu" can go through the
    // same function. The text is copied before the variant that owns it is released.
    std::string text = g_variant_get_string(value, nullptr);
    g_variant_unref(value);
    g_variant_unref(reply);
    return text;
}

// The id is the number the menu's owner gave the entry. Clicks must use it, since it need not
// match the position in the list.
struct MenuEntry {
    int id;
    std::string label;
};

// The exported indicator menu: the item's "Menu" property, then the dbusmenu layout's top level.
std::vector<MenuEntry> tray_menu(GDBusConnection* connection, const FakeWatcher::Item& item,
                                 std::string* menu_path) {
    *menu_path = item_property(connection, item, "Menu");
    if (menu_path->empty()) {
        return {};
    }
    const char* no_properties[] = {nullptr};
    // The arguments ask for the children of the root (0), one level deep (1), with an empty name
    // list standing for all properties. The reply is a revision number followed by the layout: id,
    // properties, children.
    GVariant* reply = call(connection, item.bus_name, *menu_path, "com.canonical.dbusmenu", "GetLayout",
                           g_variant_new("(ii^as)", 0, 1, no_properties), "(u(ia{sv}av))");
    if (reply == nullptr) {
        return {};
    }
    std::vector<MenuEntry> entries;
    GVariant* layout = g_variant_get_child_value(reply, 1);
    GVariant* children = g_variant_get_child_value(layout, 2);
    for (gsize i = 0; i < g_variant_n_children(children); ++i) {
        // Each child is boxed in a variant inside the array, so it has to be unwrapped before its
        // id and properties can be read.
        GVariant* boxed = g_variant_get_child_value(children, i);
        GVariant* child = g_variant_get_variant(boxed);
        int id = 0;
        GVariant* properties = nullptr;
        g_variant_get_child(child, 0, "i", &id);
        properties = g_variant_get_child_value(child, 1);
        const char* label = nullptr;
        // Entries without a label, such as plain separators, are left out, so the size of the
        // result counts labelled entries only. The label is borrowed from properties and copied
        // into the entry before the unrefs below.
        if (g_variant_lookup(properties, "label", "&s", &label)) {
            entries.push_back({id, label});
        }
        g_variant_unref(properties);
        g_variant_unref(child);
        g_variant_unref(boxed);
    }
    g_variant_unref(children);
    g_variant_unref(layout);
    g_variant_unref(reply);
    return entries;
}

void click(GDBusConnection* connection, const FakeWatcher::Item& item, const std::string& menu_path, int id) {
    // The event carries the entry id, the event name, an unused data value and a timestamp of 0.
    GVariant* reply = call(connection, item.bus_name, menu_path, "com.canonical.dbusmenu", "Event",
                           g_variant_new("(isvu)", id, "clicked", g_variant_new_int32(0), 0u), "()");
    // A fatal assertion in a helper returns from the helper only; the calling test is marked as
    // failed but goes on.
    ASSERT_NE(reply, nullptr) << "the menu did not take the click";
    g_variant_unref(reply);
}

// The X display as a window manager would see it; Xlib is loaded at run time like the program does.
class Display {
  public:
    Display() {
        library_ = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
        if (library_ == nullptr) {
            return;
        }
        // Each cast takes its type from the member it fills, so a signature is written once, in
        // the field declarations. The class hides Xlib's Display, which is why that type is
        // written with a leading :: throughout.
        open_ = reinterpret_cast<decltype(open_)>(dlsym(library_, "XOpenDisplay"));
        close_ = reinterpret_cast<decltype(close_)>(dlsym(library_, "XCloseDisplay"));
        query_tree_ = reinterpret_cast<decltype(query_tree_)>(dlsym(library_, "XQueryTree"));
        fetch_name_ = reinterpret_cast<decltype(fetch_name_)>(dlsym(library_, "XFetchName"));
        attributes_ = reinterpret_cast<decltype(attributes_)>(dlsym(library_, "XGetWindowAttributes"));
        intern_atom_ = reinterpret_cast<decltype(intern_atom_)>(dlsym(library_, "XInternAtom"));
        send_event_ = reinterpret_cast<decltype(send_event_)>(dlsym(library_, "XSendEvent"));
        flush_ = reinterpret_cast<decltype(flush_)>(dlsym(library_, "XFlush"));
        free_ = reinterpret_cast<decltype(free_)>(dlsym(library_, "XFree"));
        normal_hints_ = reinterpret_cast<decltype(normal_hints_)>(dlsym(library_, "XGetWMNormalHints"));
        // A window that has gone makes a query fail instead of ending the test.
        using ErrorHandler = int (*)(::Display*, XErrorEvent*);
        auto set_error_handler =
            reinterpret_cast<ErrorHandler (*)(ErrorHandler)>(dlsym(library_, "XSetErrorHandler"));
        // Xlib's default handler ends the process on a protocol error. The handler is process-wide
        // and has to be in place before the first query.
        set_error_handler([](::Display*, XErrorEvent*) { return 0; });
        // A null name selects the display from the DISPLAY variable; failure leaves display_ null,
        // which ok() reports.
        display_ = open_(nullptr);
    }
    ~Display() {
        // The connection is closed before the library is unloaded, because close_ points into that
        // library.
        if (display_ != nullptr) {
            close_(display_);
        }
        if (library_ != nullptr) {
            dlclose(library_);
        }
    }
    bool ok() const { return display_ != nullptr; }

    // The top-level window with that title (WM_NAME), or 0.
    ::Window find(const std::string& title) {
        ::Window root = DefaultRootWindow(display_);
        ::Window parent = 0;
        ::Window* children = nullptr;
        unsigned count = 0;
        ::Window found = 0;
        // Only direct children of the root are listed, so a window that a window manager had
        // wrapped in a frame would not be found here. A result of 0 means the query failed.
        if (query_tree_(display_, root, &root, &parent, &children, &count) == 0) {
            return 0;
        }
        for (unsigned i = 0; i < count && found == 0; ++i) {
            char* name = nullptr;
            if (fetch_name_(display_, children[i], &name) != 0 && name != nullptr) {
                // The title must match exactly, and the first match ends the loop. Both the name
                // and the child array belong to Xlib's allocator, so they go back through free_.
                if (title == name) {
                    found = children[i];
                }
                free_(name);
            }
        }
        if (children != nullptr) {
            free_(children);
        }
        return found;
    }

    bool viewable(::Window window) {
        XWindowAttributes attributes{};
        // A window that no longer exists also counts as not viewable, so a test that must tell
        // hidden from destroyed has to look the window up again.
        return attributes_(display_, window, &attributes) != 0 && attributes.map_state == IsViewable;
    }

    // Values that cannot be read stay 0, so a comparison with a real size then fails instead of
    // using leftovers.
    struct Geometry {
        int width = 0;
        int height = 0;
        int min_width = 0;
        int min_height = 0;
    };
    // The window's size and the minimum size it asks the window manager for.
    Geometry geometry(::Window window) {
        Geometry geometry;
        XWindowAttributes attributes{};
        if (attributes_(display_, window, &attributes) != 0) {
            geometry.width = attributes.width;
            geometry.height = attributes.height;
        }
        XSizeHints hints{};
        long supplied = 0;
        // The minimum fields mean something only when the PMinSize flag is set; a window may
        // supply other hints without it.
        if (normal_hints_(display_, window, &hints, &supplied) != 0 && (hints.flags & PMinSize) != 0) {
            geometry.min_width = hints.min_width;
            geometry.min_height = hints.min_height;
        }
        return geometry;
    }

    // What a window manager sends when the user closes the window.
    void request_close(::Window window) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = intern_atom_(display_, "WM_PROTOCOLS", False);
        // Format 32 makes the data an array of longs: the first carries the protocol atom and the
        // second the time.
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(intern_atom_(display_, "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
        // With an empty event mask the server delivers the event to the client that created the
        // window.
        send_event_(display_, window, False, NoEventMask, &event);
        // Xlib buffers requests, so without the flush the message could stay in this process while
        // the test waits for its effect.
        flush_(display_);
    }

  private:
    // When the library cannot be loaded, the display and every function pointer below stay null,
    // so ok() must be checked before any other method is used.
    void* library_ = nullptr;
    ::Display* display_ = nullptr;
    ::Display* (*open_)(const char*) = nullptr;
    int (*close_)(::Display*) = nullptr;
    int (*query_tree_)(::Display*, ::Window, ::Window*, ::Window*, ::Window**, unsigned*) = nullptr;
    int (*fetch_name_)(::Display*, ::Window, char**) = nullptr;
    int (*attributes_)(::Display*, ::Window, XWindowAttributes*) = nullptr;
    Atom (*intern_atom_)(::Display*, const char*, Bool) = nullptr;
    int (*send_event_)(::Display*, ::Window, Bool, long, XEvent*) = nullptr;
    int (*flush_)(::Display*) = nullptr;
    int (*free_)(void*) = nullptr;
    int (*normal_hints_)(::Display*, ::Window, XSizeHints*, long*) = nullptr;
};

constexpr const char* kTitle = "Velmor";

// Each test gets a new display connection and a new watcher, both built before the test body. The
// watcher therefore owns its name before any program starts, and programs declared in the body end
// before the fixture does.
class WindowTrayTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Fatal failures here keep the test body from running, so tests may use display_ without
        // checking it again.
        ASSERT_TRUE(std::filesystem::exists(program_path())) << program_path();
        ASSERT_TRUE(display_.ok()) << "no X display";
        ASSERT_TRUE(watcher_.owned()) << "cannot own the watcher name";
    }

    // Waits for the program's window to exist on the display.
    ::Window main_window() {
        ::Window window = 0;
        // On a timeout the last lookup has left window at 0, which callers must check.
        wait_until([&] { return (window = display_.find(kTitle)) != 0; });
        return window;
    }

    Display display_;
    FakeWatcher watcher_;
};

TEST_F(WindowTrayTest, HiddenStartTrayMenuCloseToTrayAndQuit) {
    Program program({"--hidden"}, "return location.href;");
    ASSERT_TRUE(wait_until([&] { return !watcher_.items().empty(); })) << "the tray never registered";
    const FakeWatcher::Item item = watcher_.items().front();

    std::string menu_path;
    std::vector<MenuEntry> menu;
    // The menu can appear later than the registration, so it is polled until two entries are
    // there. The exact count is asserted afterwards, so that an extra entry fails too.
    ASSERT_TRUE(wait_until([&] {
        menu = tray_menu(watcher_.connection(), item, &menu_path);
        return menu.size() >= 2;
    })) << "no exported menu";
    ASSERT_EQ(menu.size(), 2u);
    EXPECT_EQ(menu[0].label, "Open");
    EXPECT_EQ(menu[1].label, "Quit");

    // The icon image lies in a private directory under the runtime directory.
    const std::filesystem::path icon_dir = item_property(watcher_.connection(), item, "IconThemePath");
    EXPECT_EQ(icon_dir.parent_path(), std::filesystem::path(g_get_user_runtime_dir()));
    // The comparison is exact: mode 0700, with no access for group or others.
    EXPECT_EQ(std::filesystem::status(icon_dir).permissions(), std::filesystem::perms::owner_all);
    const std::string icon_name = item_property(watcher_.connection(), item, "IconName");
    EXPECT_TRUE(std::filesystem::is_regular_file(icon_dir / (icon_name + ".png")))
        << icon_dir << " " << icon_name;

    const ::Window window = main_window();
    ASSERT_NE(window, 0u) << "the main window was not created";
    // Absence cannot be waited for, so the test allows half a second in which a wrongly shown
    // window would appear.
    g_usleep(500000);
    EXPECT_FALSE(display_.viewable(window)) << "--hidden showed the window";

    click(watcher_.connection(), item, menu_path, menu[0].id);
    EXPECT_TRUE(wait_until([&] { return display_.viewable(window); })) << "\"Open\" did not show the window";

    display_.request_close(window);
    EXPECT_TRUE(wait_until([&] { return !display_.viewable(window); })) << "closing did not hide the window";
    g_usleep(500000);
    EXPECT_TRUE(program.running()) << "closing the window ended the program";
    // Hidden and destroyed windows look alike to viewable(); finding the same id again shows that
    // the window was kept.
    EXPECT_EQ(display_.find(kTitle), window) << "closing replaced the window";

    // Reopened, the page is the one it was: nothing was loaded again.
    ASSERT_TRUE(wait_until([&] { return program.probe_reports() == 1; })) << program.output();
    click(watcher_.connection(), item, menu_path, menu[0].id);
    EXPECT_TRUE(wait_until([&] { return display_.viewable(window); }))
        << "\"Open\" did not bring the window back";
    g_usleep(500000);
    EXPECT_EQ(program.probe_reports(), 1u) << "closing and reopening reloaded the page: " << program.output();
    // The window is hidden again so that its next appearance can only come after this point, with
    // the second launch as the trigger.
    display_.request_close(window);
    ASSERT_TRUE(wait_until([&] { return !display_.viewable(window); }));

    Program second({});
    EXPECT_EQ(second.wait_for_exit(), 0) << "a second launch did not hand over and end with 0";
    EXPECT_TRUE(wait_until([&] { return display_.viewable(window); }))
        << "a second launch did not bring the window forward";
    EXPECT_TRUE(program.running());

    Program hidden_again({"--hidden"});
    EXPECT_EQ(hidden_again.wait_for_exit(), 0);
    g_usleep(300000);
    // The window was visible before this launch, so the check shows that a later --hidden leaves
    // the running instance's window alone.
    EXPECT_TRUE(display_.viewable(window)) << "a second launch with --hidden hid the window";

    click(watcher_.connection(), item, menu_path, menu[1].id);
    EXPECT_EQ(program.wait_for_exit(), 0) << "\"Quit\" did not end the program with 0";
}

TEST_F(WindowTrayTest, LinkThatNamesNoUserStillBringsTheWindowForward) {
    Program program({"--hidden"});
    const ::Window window = main_window();
    ASSERT_NE(window, 0u);
    for (const char* link : {"tarnwick://al", "tarnwick://al%20ice"}) {
        // Each round starts from a hidden window, so the second link cannot pass on the strength
        // of the first one's reveal.
        display_.request_close(window);
        ASSERT_TRUE(wait_until([&] { return !display_.viewable(window); }));
        // The link is the only argument of a second launch, which must end with 0 while the first
        // process shows its window. In the second link %20 is an encoded space.
        Program later({link});
        EXPECT_EQ(later.wait_for_exit(), 0) << link;
        EXPECT_TRUE(wait_until([&] { return display_.viewable(window); }))
            << link << " did not reveal the window";
    }
}

TEST_F(WindowTrayTest, OnlyTheExactHiddenArgumentHides) {
    // The near misses differ in case, dash count, an added value, missing dashes and a suffix.
    // They share one launch, so a single one taken for --hidden is enough to fail the test.
    Program program({"--Hidden", "-hidden", "--hidden=1", "hidden", "--hiddenx"});
    const ::Window window = main_window();
    ASSERT_NE(window, 0u);
    EXPECT_TRUE(wait_until([&] { return display_.viewable(window); }))
        << "a near miss of --hidden hid the window";
    const Display::Geometry geometry = display_.geometry(window);
    EXPECT_EQ(geometry.width, 1180);
    EXPECT_EQ(geometry.height, 760);
    // A window without a minimum-size hint would report 0 here, so these checks also prove that
    // the hint is set.
    EXPECT_EQ(geometry.min_width, 380);
    EXPECT_EQ(geometry.min_height, 560);
}

} // namespace
