/*
 * Implements the application object over GTK and WebKit. AppBuilder gathers the parts and build
 * moves them into App::Impl, connects the event bus, built-in modules and command router to it,
 * prepares the web context and initializes the plug-ins. App::run then enters the main loop, where
 * the setup step creates windows whose signals come back through WindowSignals. Worker tasks reach
 * the page by queueing functions on the main loop, and a document id ties each delivery to the
 * page load that asked for it.
 */
#include "platform/acceleration.h"
#include "platform/app_impl.h"
#include "platform/asset_origin.h"
#include "platform/context_menu.h"
#include "platform/dev_ca.h"
#include "platform/ipc_bootstrap.h"
#include "platform/page_download.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <sys/random.h>

namespace velmor::platform {

namespace {

// Upper limit on tasks running at once; further ones wait in the pool's queue.
constexpr int kWorkerThreads = 4;

// Runs a queued function on the main loop, then frees it.
gboolean run_queued(gpointer data) {
    // Takes ownership before the call, so the function is freed when this scope ends.
    std::unique_ptr<std::function<void()>> function(static_cast<std::function<void()>*>(data));
    (*function)();
    // Removes the source, so each queued function runs once.
    return G_SOURCE_REMOVE;
}

// Pool counterpart of run_queued: frees the task allocated by App::spawn once it has run, on a
// worker thread.
void run_task(gpointer data, gpointer) {
    std::unique_ptr<std::function<void()>> task(static_cast<std::function<void()>*>(data));
    (*task)();
}

std::string data_directory(const char* base, const std::string& identifier) {
    GCharPtr path(g_build_filename(base, identifier.c_str(), nullptr));
    return path.get();
}

// Non-release builds: runs the probe (the body of an async function) in the page and prints
// "VELMOR-PROBE {url, value}" or "VELMOR-PROBE {url, error}" on standard output.
void run_test_probe(WebKitWebView* webview, const std::string& body) {
    const char* uri = webkit_web_view_get_uri(webview);
    // The address is copied now because the page may have navigated before the script finishes;
    // the callback owns and frees the copy.
    auto* url = new std::string(uri ? uri : "");
    webkit_web_view_call_async_javascript_function(
        webview, body.c_str(), static_cast<gssize>(body.size()), nullptr, nullptr, nullptr, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            std::unique_ptr<std::string> url(static_cast<std::string*>(data));
            GError* error = nullptr;
            JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source),
                                                                                    result, &error);
            Json report{{"url", *url}};
            if (value != nullptr) {
                GCharPtr json(jsc_value_to_json(value, 0));
                // Parsing without exceptions keeps a C++ exception from passing through GLib's C
                // frames. A value with no JSON form, such as undefined, is reported as null.
                report["value"] = json ? Json::parse(json.get(), nullptr, false) : Json(nullptr);
                g_object_unref(value);
            } else {
                report["error"] = error ? error->message : "unknown";
                g_clear_error(&error);
            }
            // The dump is pure ASCII with invalid UTF-8 replaced, so each report stays on one line
            // and dump does not throw on bad text.
            std::printf("VELMOR-PROBE %s\n",
                        report.dump(-1, ' ', true, Json::error_handler_t::replace).c_str());
            // Standard output is block-buffered when it is a pipe, so without the flush a waiting
            // reader would not see the report yet.
            std::fflush(stdout);
        },
        url);
}

// Linear search; the returned pointer is borrowed from the list, and null means no such name.
Plugin* find_named(const std::vector<std::unique_ptr<Plugin>>& plugins, std::string_view name) {
    for (const auto& plugin : plugins) {
        if (plugin->name() == name) {
            return plugin.get();
        }
    }
    return nullptr;
}

// ----- window signals ---------------------------------------------------------------------

struct WindowSignals {
    static gboolean decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                  WebKitPolicyDecisionType type, gpointer data) {
        auto& window = *static_cast<Window::Impl*>(data);
        if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
            type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
            // FALSE leaves other decisions, such as those about responses, to WebKit's default
            // handling.
            return FALSE;
        }
        WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
            WEBKIT_NAVIGATION_POLICY_DECISION(decision));
        const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
        using Policy = Window::NavigationPolicy;
        // The guard is asked for new-window requests too, so a web link that wants a new window
        // still reaches the system opener before being ignored here. Without a guard navigation is
        // allowed.
        const Policy policy = window.guard ? window.guard(uri ? uri : "") : Policy::Allow;
        // The shell opens no second window: a new-window request is only shown to the guard.
        if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION || policy == Policy::Refuse) {
            webkit_policy_decision_ignore(decision);
        } else if (policy == Policy::Download) {
            webkit_policy_decision_download(decision);
        } else {
            webkit_policy_decision_use(decision);
        }
        return TRUE;
    }

    static void load_changed(WebKitWebView* webview, WebKitLoadEvent event, gpointer data) {
        auto& window = *static_cast<Window::Impl*>(data);
        if (event == WEBKIT_LOAD_COMMITTED) {
            // A commit means a new document has replaced the old one. The window takes its new id
            // before the old one is cleaned up, and id 0 means that no document was loaded yet, so
            // the first load cleans up nothing.
            DocumentId gone = window.document;
            window.document = window.app->next_document++;
            if (gone != 0) {
                window.app->document_gone(gone);
            }
        } else if (event == WEBKIT_LOAD_FINISHED) {
            if (auto probe = test_page_script()) {
                run_test_probe(webview, *probe);
            }
        }
    }

    static gboolean delete_event(GtkWidget*, GdkEvent*, gpointer data) {
        auto& window = *static_cast<Window::Impl*>(data);
        // TRUE stops GTK's default action, which destroys the window. That action goes ahead when
        // no handler is set or the handler returns false.
        return window.close_handler && window.close_handler() ? TRUE : FALSE;
    }

    static gboolean script_message(WebKitUserContentManager*, JSCValue* message,
                                   WebKitScriptMessageReply* reply, gpointer data) {
        auto& window = *static_cast<Window::Impl*>(data);
        handle_script_message(*window.app, window, message, reply);
        // Marks the message as handled; answering through `reply` is left to
        // handle_script_message.
        return TRUE;
    }

    // Returning no widget makes a script's request for a new window fail.
    static GtkWidget* create(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

    static gboolean context_menu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult* hit,
                                 gpointer) {
        // FALSE lets WebKit show the menu as keep_editing_items left it, TRUE suppresses it.
        return keep_editing_items(menu, hit) ? FALSE : TRUE;
    }
};

void set_icon(GtkWindow* window, const std::optional<WindowIcon>& icon) {
    // Requires exactly four bytes a pixel, so a 32×32 icon needs 4096. The cast comes first to
    // make the product in std::size_t. A missing or mismatched icon leaves the window without one.
    if (!icon || icon->rgba.size() != std::size_t(icon->width) * icon->height * 4) {
        return;
    }
    // The bytes are not copied: they stay in the run context, which must outlive the pixbuf.
    GBytes* bytes = g_bytes_new_static(icon->rgba.data(), icon->rgba.size());
    GObjectPtr<GdkPixbuf> pixbuf(gdk_pixbuf_new_from_bytes(
        bytes, GDK_COLORSPACE_RGB, TRUE, 8, int(icon->width), int(icon->height), int(icon->width) * 4));
    // The pixbuf holds its own reference to the bytes, so this one can be dropped.
    g_bytes_unref(bytes);
    gtk_window_set_icon(window, pixbuf.get());
}

} // namespace

// ----- test hooks (non-release builds only) -----------------------------------------------------

bool test_console_to_stdout() {
#if VELMOR_RELEASE_BUILD
    return false;
#else
    // Only the exact value "1" turns the console output on.
    const char* value = g_getenv("VELMOR_TEST_CONSOLE");
    return value != nullptr && g_strcmp0(value, "1") == 0;
#endif
}

// Asked at each finished load, so the file is read anew every time and the probe runs on every
// page.
std::optional<std::string> test_page_script() {
#if VELMOR_RELEASE_BUILD
    return std::nullopt;
#else
    const char* path = g_getenv("VELMOR_TEST_SCRIPT");
    if (path == nullptr) {
        return std::nullopt;
    }
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
#endif
}

// ----- App ----------------------------------------------------------------------------------------

Plugin* App::Impl::module(std::string_view name) const {
    // Built-in modules are searched first, so a plug-in with the same name cannot take a
    // built-in's place in command routing.
    Plugin* builtin = find_named(builtins, name);
    return builtin != nullptr ? builtin : find_named(plugins, name);
}

// Releases what belonged to a replaced document: its event listeners, resources and pending bytes,
// then whatever the plug-ins keep for it.
void App::Impl::document_gone(DocumentId document) {
    events->drop_document(document);
    resources.close_document(document);
    ipc_bytes.drop_document(document);
    for (const auto& plugin : plugins) {
        plugin->on_document_gone(document);
    }
}

App::App(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {
    // The Impl needs its way back to the App, which exists only from here on.
    impl_->self = this;
}

App::~App() {
    // Windows go first, while the rest of the Impl that their callbacks use is still alive.
    impl_->windows.clear();
    if (impl_->pool != nullptr) {
        // Not immediate but waiting: queued tasks still run to their end before the destructor
        // goes on.
        g_thread_pool_free(impl_->pool, FALSE, TRUE);
    }
    if (impl_->loop != nullptr) {
        g_main_loop_unref(impl_->loop);
    }
}

const RunContext& App::context() const {
    return impl_->context;
}
StateRegistry& App::state() {
    return *impl_->state;
}
EventBus& App::events() {
    return *impl_->events;
}
ResourceTable& App::resources() {
    return impl_->resources;
}
const std::vector<std::string>& App::args() const {
    return impl_->args;
}

Window* App::window(std::string_view label) const {
    for (const auto& window : impl_->windows) {
        if (window->label() == label) {
            return window.get();
        }
    }
    return nullptr;
}

std::vector<Window*> App::windows() const {
    std::vector<Window*> all;
    for (const auto& window : impl_->windows) {
        all.push_back(window.get());
    }
    return all;
}

// Unlike Impl::module, this searches the registered plug-ins only, not the built-in modules.
Plugin* App::plugin(std::string_view name) const {
    return find_named(impl_->plugins, name);
}

void App::run_on_main(std::function<void()> function) {
    // Can be called from any thread. Default priority puts the function level with ordinary
    // events, where the usual idle priority would let a busy loop delay it.
    g_idle_add_full(G_PRIORITY_DEFAULT, run_queued, new std::function<void()>(std::move(function)), nullptr);
}

void App::spawn(std::function<void()> task) {
    g_thread_pool_push(impl_->pool, new std::function<void()>(std::move(task)), nullptr);
}

void App::deliver(DocumentId document, CallbackId callback, OrderedJson payload) {
    // The windows are looked at only on the main loop, at the time of delivery. If the page has
    // navigated meanwhile, no window carries the old document id and the payload is dropped.
    run_on_main([this, document, callback, payload = std::move(payload)] {
        for (const auto& window : impl_->windows) {
            if (window->document() == document) {
                // The JSON becomes part of a script, so it is escaped to ASCII, and invalid UTF-8
                // is replaced instead of making dump throw.
                std::string json = payload.dump(-1, ' ', true, OrderedJson::error_handler_t::replace);
                window->evaluate_script("window.__SHELL__._deliver(" + std::to_string(callback) + ", " +
                                        json + ")");
            }
        }
    });
}

std::expected<Window*, std::string> App::create_window(const WindowOptions& options) {
    // Labels are the lookup key of App::window, so they must be unique.
    if (window(options.label) != nullptr) {
        return std::unexpected("a window with the label `" + options.label + "` already exists");
    }
    auto impl = std::make_unique<Window::Impl>();
    impl->app = impl_.get();
    impl->label = options.label;
    impl->content.reset(webkit_user_content_manager_new());

    // The bridge and its bootstrap, then the plug-ins' page scripts: top frame, asset origin only.
    std::string allow = std::string(kAssetOrigin) + "/*";
    const char* allow_list[] = {allow.c_str(), nullptr};
    // The bootstrap script comes first, so it is in the page before the plug-ins' scripts, which
    // follow in registration order.
    std::vector<std::string> scripts{impl_->bootstrap_script};
    for (const auto& plugin : impl_->plugins) {
        for (auto& script : plugin->page_scripts()) {
            scripts.push_back(std::move(script));
        }
    }
    for (const auto& source : scripts) {
        WebKitUserScript* script =
            webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                   WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow_list, nullptr);
        webkit_user_content_manager_add_script(impl->content.get(), script);
        webkit_user_script_unref(script);
    }
    // Registered before the page loads, so the bridge is there when the bootstrap script runs at
    // document start.
    webkit_user_content_manager_register_script_message_handler_with_reply(impl->content.get(), "ipc",
                                                                           nullptr);

    // The context and the content manager can be set only while the view is being constructed.
    impl->webview =
        WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", impl_->web_context.get(),
                                     "user-content-manager", impl->content.get(), nullptr));
    WebKitSettings* settings = webkit_web_view_get_settings(impl->webview);
    webkit_settings_set_enable_developer_extras(settings, impl_->context.developer_tools);
    webkit_settings_set_enable_write_console_messages_to_stdout(settings, test_console_to_stdout());
    webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
    choose_acceleration(settings);

    impl->window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWindow* gtk = GTK_WINDOW(impl->window);
    gtk_window_set_title(gtk, options.title.c_str());
    gtk_window_set_default_size(gtk, options.inner_size.width, options.inner_size.height);
    if (options.min_inner_size.width > 0 || options.min_inner_size.height > 0) {
        // A window cannot be made smaller than its child asks for, so the request on the webview
        // acts as the window's minimum size.
        gtk_widget_set_size_request(GTK_WIDGET(impl->webview), options.min_inner_size.width,
                                    options.min_inner_size.height);
    }
    set_icon(gtk, impl_->context.default_window_icon);
    gtk_container_add(GTK_CONTAINER(impl->window), GTK_WIDGET(impl->webview));

    // Moving the unique_ptr into the Window below does not move the Impl itself, so this address
    // stays valid for the signals as long as the window lives.
    Window::Impl* raw = impl.get();
    g_signal_connect(impl->webview, "decide-policy", G_CALLBACK(WindowSignals::decide_policy), raw);
    g_signal_connect(impl->webview, "load-changed", G_CALLBACK(WindowSignals::load_changed), raw);
    g_signal_connect(impl->webview, "create", G_CALLBACK(WindowSignals::create), raw);
    g_signal_connect(impl->webview, "context-menu", G_CALLBACK(WindowSignals::context_menu), raw);
    g_signal_connect(impl->window, "delete-event", G_CALLBACK(WindowSignals::delete_event), raw);
    g_signal_connect(impl->content.get(), "script-message-with-reply-received::ipc",
                     G_CALLBACK(WindowSignals::script_message), raw);

    std::string url = options.url;
    // A URL without "://" is a path on the asset origin: "index.html" and "/index.html" both load
    // the same page there.
    if (url.find("://") == std::string::npos) {
        url = std::string(kAssetOrigin) + (url.starts_with("/") ? "" : "/") + url;
    }
    // Comes after the signals are connected, so the first commit already gives the window a
    // document id.
    webkit_web_view_load_uri(impl->webview, url.c_str());
    // Showing a window does not show its child, so the webview is made visible here, even for a
    // hidden start.
    gtk_widget_show(GTK_WIDGET(impl->webview));
    if (options.visible) {
        gtk_widget_show(impl->window);
    } else {
        // Creates the native window without putting it on the screen; a later show only has to map
        // it.
        gtk_widget_realize(impl->window);
    }

    impl_->windows.push_back(std::unique_ptr<Window>(new Window(std::move(impl))));
    return impl_->windows.back().get();
}

int App::run() {
    // Queued instead of called directly, so setup runs inside the loop. An App::exit during setup
    // would be lost if the loop had not started, as a quit does not carry over to a later run.
    run_on_main([this] {
        if (!impl_->setup) {
            return;
        }
        if (auto done = impl_->setup(*this); !done) {
            panic("Failed to setup app: " + done.error());
        }
    });
    g_main_loop_run(impl_->loop);
    return impl_->exit_code;
}

void App::exit(int code) {
    // The code is stored before the quit, since run returns it as soon as the loop ends.
    impl_->exit_code = code;
    g_main_loop_quit(impl_->loop);
}

// ----- AppBuilder ---------------------------------------------------------------------------------

AppBuilder::AppBuilder() : state_(std::make_unique<StateRegistry>()) {}
AppBuilder::~AppBuilder() = default;

AppBuilder& AppBuilder::plugin(std::unique_ptr<Plugin> plugin) {
    for (auto& existing : plugins_) {
        if (existing->name() == plugin->name()) {
            // A plug-in of the same name replaces the earlier one and keeps its place in the
            // order.
            existing = std::move(plugin);
            return *this;
        }
    }
    plugins_.push_back(std::move(plugin));
    return *this;
}

AppBuilder& AppBuilder::invoke_handler(InvokeHandler handler) {
    invoke_handler_ = std::move(handler);
    return *this;
}

AppBuilder& AppBuilder::setup(SetupStep step) {
    setup_ = std::move(step);
    return *this;
}

AppBuilder& AppBuilder::invoke_key(std::string key) {
    invoke_key_ = std::move(key);
    return *this;
}

AppBuilder& AppBuilder::args(std::vector<std::string> args) {
    args_ = std::move(args);
    return *this;
}

// Moves the builder's parts into the App, so a builder serves for one App. On an error after that
// point the half-built App is destroyed on return.
std::expected<std::unique_ptr<App>, std::string> AppBuilder::build(RunContext context) {
    // GTK must be initialized before the widgets and WebKit objects are created; without a display
    // this returns an error instead of ending the process.
    if (!gtk_init_check(nullptr, nullptr)) {
        return std::unexpected(std::string("cannot open the display"));
    }
    auto impl = std::make_unique<App::Impl>();
    impl->context = std::move(context);
    impl->state = std::move(state_);
    impl->plugins = std::move(plugins_);
    impl->invoke_handler = std::move(invoke_handler_);
    impl->setup = std::move(setup_);
    impl->invoke_key = std::move(invoke_key_);
    impl->args = std::move(args_);
    impl->bootstrap_script = ipc_bootstrap_script(impl->invoke_key, "linux");
    impl->loop = g_main_loop_new(nullptr, FALSE);
    impl->pool = g_thread_pool_new(run_task, nullptr, kWorkerThreads, FALSE, nullptr);

    auto app = std::unique_ptr<App>(new App(std::move(impl)));
    // The Impl is on the heap, so this reference and `handle` stay valid in the callbacks below
    // when the App's unique_ptr is returned.
    App::Impl& self = *app->impl_;
    App* handle = app.get();
    // Created only after the App, because both callbacks go through its handle. The modules below
    // take references to the bus and the resource table, so it has to come before them.
    self.events = std::make_unique<EventBus>(
        [handle](DocumentId document, CallbackId callback, OrderedJson payload) {
            handle->deliver(document, callback, std::move(payload));
        },
        [handle](std::function<void()> function) { handle->run_on_main(std::move(function)); });
    self.builtins.push_back(std::make_unique<AppModule>(self.context));
    self.builtins.push_back(std::make_unique<EventModule>(*self.events));
    self.builtins.push_back(std::make_unique<ResourcesModule>(self.resources));
    auto windows = [handle] { return handle->windows(); };
    // One module type serves two names, so window and webview commands work on the same list,
    // fetched anew at each use.
    self.builtins.push_back(std::make_unique<WindowModule>("window", windows, self.context.developer_tools));
    self.builtins.push_back(std::make_unique<WindowModule>("webview", windows, self.context.developer_tools));
    self.router.emplace(
        self.context, self.invoke_key, [&self](std::string_view name) { return self.module(name); },
        [&self, handle](IpcCall& call, Reply& reply) {
            // Without a handler the call counts as not handled.
            return self.invoke_handler && self.invoke_handler(*handle, call, reply);
        });

    // Site storage (localStorage, IndexedDB) lives in the user's data directory and persists.
    std::string data_dir = data_directory(g_get_user_data_dir(), self.context.identifier);
    std::string cache_dir = data_directory(g_get_user_cache_dir(), self.context.identifier);
    GObjectPtr<WebKitWebsiteDataManager> data(WEBKIT_WEBSITE_DATA_MANAGER(
        g_object_new(WEBKIT_TYPE_WEBSITE_DATA_MANAGER, "base-data-directory", data_dir.c_str(),
                     "base-cache-directory", cache_dir.c_str(), nullptr)));
    // Must exist before any window, since create_window builds its webview on this context and the
    // asset scheme has to be registered for the first page.
    self.web_context.reset(webkit_web_context_new_with_website_data_manager(data.get()));
    register_asset_scheme(self, self.web_context.get());
    save_page_downloads(self.web_context.get());
    trust_dev_web_host(self.web_context.get());

    // Last, so that plug-ins find the finished App. The first failure ends the build, and later
    // plug-ins are not initialized.
    for (const auto& plugin : self.plugins) {
        if (auto ready = plugin->initialize(*handle); !ready) {
            return std::unexpected(ready.error());
        }
    }
    return app;
}

// ----- the invoke key -------------------------------------------------------------------------

std::string z85_encode(std::span<const std::uint8_t> bytes) {
    static constexpr char kAlphabet[] =
        "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ.-:+=^!/*?&<>()[]{}@%$#";
    std::string out;
    for (std::size_t i = 0; i + 4 <= bytes.size(); i += 4) {
        std::uint32_t value = (std::uint32_t(bytes[i]) << 24) | (std::uint32_t(bytes[i + 1]) << 16) |
                              (std::uint32_t(bytes[i + 2]) << 8) | std::uint32_t(bytes[i + 3]);
        char digits[5];
        // Digits are filled from the last to the first: bytes 0, 0, 0, 86 give the value 86, which
        // is 1 × 85 + 1 and so "00011".
        for (int d = 4; d >= 0; --d) {
            digits[d] = kAlphabet[value % 85];
            value /= 85;
        }
        out.append(digits, 5);
    }
    return out;
}

std::expected<std::string, std::string> new_invoke_key() {
    std::uint8_t key[16];
    std::size_t filled = 0;
    // getrandom may return fewer bytes than asked for or be interrupted by a signal, so the loop
    // goes on from where it stopped until all 16 are there.
    while (filled < sizeof key) {
        ssize_t got = getrandom(key + filled, sizeof key - filled, 0);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return std::unexpected(std::string("the OS random source failed: ") + g_strerror(errno));
        }
        filled += std::size_t(got);
    }
    // Sixteen bytes are four full groups, so the key is 20 characters long with nothing left over.
    return z85_encode(key);
}

} // namespace velmor::platform
