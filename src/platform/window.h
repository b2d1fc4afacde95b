// A top-level window with its webview. Created by App::create_window, owned by the App,
// used on the main thread only.
#pragma once

#include "ipc.h"

#include <functional>
#include <memory>
#include <string>

typedef struct _GtkWindow GtkWindow;
typedef struct _WebKitWebView WebKitWebView;

namespace velmor::platform {

class App;

struct Size {
    int width = 0;
    int height = 0;
};

struct WindowOptions {
    std::string label;
    std::string url; // absolute, or a path on the asset origin ("index.html")
    std::string title;
    Size inner_size{800, 600};
    Size min_inner_size{0, 0};
    bool visible = true;
};

class Window {
  public:
    // What becomes of a navigation of the webview's main frame.
    enum class NavigationPolicy { Allow, Refuse, Download };
    // Decides a navigation of the webview's main frame (links, redirects, location changes).
    // Without a guard every navigation is allowed.
    using NavigationGuard = std::function<NavigationPolicy(const std::string& url)>;
    // Called when the user asks to close the window: true keeps the window (the handler dealt
    // with it), false lets it close.
    using CloseRequestHandler = std::function<bool()>;

    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    const std::string& label() const;

    void show();
    void hide();
    void present(); // raise and give the focus
    void unminimize();
    bool is_visible() const;
    bool is_minimized() const;
    bool is_maximized() const;
    bool is_focused() const;
    bool is_fullscreen() const;
    bool is_resizable() const;
    bool is_decorated() const;

    std::string title() const;
    void set_title(const std::string& title);
    Size inner_size() const;
    Size outer_size() const;
    double scale_factor() const;

    // The webview's current URL ("" before the first load).
    std::string current_url() const;
    void load_url(const std::string& url);

    void set_navigation_guard(NavigationGuard guard);
    void set_close_request_handler(CloseRequestHandler handler);

    // The document now shown (a new id at every main-frame commit; 0 before the first).
    DocumentId document() const;

    // Runs JavaScript in the page's main world (shell-side deliveries).
    void evaluate_script(const std::string& script);

    // Whether the page's timers are slowed to about one run a second while the window is not
    // shown (WebKit's hidden-page throttling; on by default). The page still sees itself hidden.
    // Returns false when this WebKitGTK has no such setting (its default then holds).
    bool set_timers_throttled_while_hidden(bool throttled);

    GtkWindow* gtk_window() const;
    WebKitWebView* webview() const;

    struct Impl;

  private:
    friend class App;
    explicit Window(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

} // namespace velmor::platform
