/*
 * Shows a tray icon through an AppIndicator library that is loaded at run time, so the program
 * also starts where none is installed. TrayIcon::create() loads the library, prepares a private
 * directory with the icon as a PNG file, builds the GTK menu and hands both to a new indicator.
 * Impl owns the directory, the menu, the indicator and the callback, and the menu items point back
 * into it. Its teardown order therefore matters.
 */
#include "platform/tray.h"

#include "platform/gobject_ptr.h"

#include <dlfcn.h>
#include <filesystem>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <glib.h>
#include <gtk/gtk.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace velmor::platform {
namespace {

// The few AppIndicator entry points used, as the library exports them.
struct AppIndicatorApi {
    using New = GObject* (*)(const char* id, const char* icon_name, int category, const char* theme_path);
    using SetStatus = void (*)(GObject* indicator, int status);
    using SetMenu = void (*)(GObject* indicator, GtkMenu* menu);

    // These stay null when dlsym() finds no such symbol; load_app_indicator() returns a table only
    // when all three are set.
    New new_with_path = nullptr;
    SetStatus set_status = nullptr;
    SetMenu set_menu = nullptr;
};

// Values of the library's own enums, written as numbers because its header is not included.
constexpr int kCategoryApplicationStatus = 0;
constexpr int kStatusActive = 1;
// Serves both as the file name, with ".png" added, and as the name given to the indicator. The two
// must agree or the tray host cannot find the image.
constexpr std::string_view kIconName = "tray-icon";

// The library stays loaded for the life of the process: it registers GObject types, which can
// never be unloaded.
std::optional<AppIndicatorApi> load_app_indicator() {
    // The first library that loads and has all three symbols wins, so the Ayatana one is
    // preferred.
    for (const char* library : {"libayatana-appindicator3.so.1", "libappindicator3.so.1"}) {
        void* handle = dlopen(library, RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) {
            continue;
        }
        AppIndicatorApi api;
        api.new_with_path =
            reinterpret_cast<AppIndicatorApi::New>(dlsym(handle, "app_indicator_new_with_path"));
        api.set_status =
            reinterpret_cast<AppIndicatorApi::SetStatus>(dlsym(handle, "app_indicator_set_status"));
        api.set_menu = reinterpret_cast<AppIndicatorApi::SetMenu>(dlsym(handle, "app_indicator_set_menu"));
        if (api.new_with_path && api.set_status && api.set_menu) {
            return api;
        }
        // Reached when a symbol was missing; no function of this library has been called through
        // the table yet.
        dlclose(handle);
    }
    return std::nullopt;
}

// The private (0700) directory of the icon image under the user's runtime directory. One instance
// runs per session, so the directory has a fixed name and is reused rather than piling up.
class IconDirectory {
  public:
    static std::expected<IconDirectory, std::string> create(const std::optional<WindowIcon>& icon) {
        const std::string path = (std::filesystem::path(g_get_user_runtime_dir()) / "velmor-tray").string();
        // An existing entry is accepted at this point, for instance a directory left by an earlier
        // run; the checks below decide whether it can be used.
        if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
            return std::unexpected("cannot create the tray icon directory: " +
                                   std::string(g_strerror(errno)));
        }
        struct stat info {};
        // lstat() does not follow a symbolic link, so a link under this name fails the directory
        // test. The owner must be the current user, and chmod() restores 0700 on a directory that
        // was left with another mode.
        if (lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != getuid() ||
            chmod(path.c_str(), 0700) != 0) {
            return std::unexpected("the tray icon directory " + path + " is not a private directory");
        }
        // From here on the object owns the directory: if writing the image fails, its destructor
        // removes the directory again.
        IconDirectory directory(path);
        if (icon) {
            if (auto written = directory.write_png(*icon); !written) {
                return std::unexpected(written.error());
            }
        }
        return directory;
    }

    // Emptying the source path is what marks it as no longer the owner. Without that, the
    // moved-from objects left behind by create() and by Impl's constructor would delete the
    // directory while the tray still uses it.
    IconDirectory(IconDirectory&& other) noexcept : path_(std::exchange(other.path_, {})) {}
    IconDirectory& operator=(IconDirectory&&) = delete;
    ~IconDirectory() {
        if (!path_.empty()) {
            // The error_code overload reports a failed removal without throwing, which a
            // destructor must not do.
            std::error_code ignored;
            std::filesystem::remove_all(path_, ignored);
        }
    }

    const std::string& path() const { return path_; }

  private:
    explicit IconDirectory(std::string path) : path_(std::move(path)) {}

    // Written to a temporary name and renamed over the old image, so a tray host never reads half a file.
    std::expected<void, std::string> write_png(const WindowIcon& icon) const {
        // The pixbuf borrows the pixels and has no free function, so the icon's data must stay
        // alive until the PNG is encoded. Rows are packed RGBA: an icon 32 pixels wide has a row
        // stride of 128 bytes.
        const GObjectPtr<GdkPixbuf> pixbuf(gdk_pixbuf_new_from_data(
            icon.rgba.data(), GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(icon.width),
            static_cast<int>(icon.height), static_cast<int>(icon.width * 4), nullptr, nullptr));
        const std::string file = (std::filesystem::path(path_) / (std::string(kIconName) + ".png")).string();
        gchar* png = nullptr;
        gsize size = 0;
        GError* error = nullptr;
        bool saved = gdk_pixbuf_save_to_buffer(pixbuf.get(), &png, &size, "png", &error, nullptr);
        // Either step may set the error, and the second runs only after the first succeeded, so
        // one error at most is reported. The buffer is freed on both paths.
        if (saved) {
            saved = g_file_set_contents_full(file.c_str(), png, static_cast<gssize>(size),
                                             G_FILE_SET_CONTENTS_CONSISTENT, 0600, &error);
        }
        g_free(png);
        if (!saved) {
            return std::unexpected("cannot write the tray icon: " + take_error_text(error));
        }
        return {};
    }

    std::string path_;
};

// What one menu item needs when clicked. The callback is not copied: the pointer refers to
// Impl::on_menu, so Impl must keep its address and outlive the signal connection. Moving the
// unique_ptr that holds Impl does not move Impl itself.
struct MenuActivation {
    std::string item_id;
    const std::function<void(const std::string&)>* on_menu;
};

void on_item_activate(GtkMenuItem* item, MenuActivation* activation) {
    (void)item;
    (*activation->on_menu)(activation->item_id);
}

// GLib calls this when the signal closure is finalized, which ties the activation's lifetime to
// its connection.
void free_activation(gpointer data, GClosure* closure) {
    (void)closure;
    delete static_cast<MenuActivation*>(data);
}

} // namespace

// The destructor body runs before the members are destroyed, so the references to indicator and
// menu are dropped while the callback and the icon directory still exist. The null checks cover a
// creation that stopped halfway.
struct TrayIcon::Impl {
    explicit Impl(IconDirectory dir) : icon_dir(std::move(dir)) {}
    ~Impl() {
        if (indicator != nullptr) {
            g_object_unref(indicator);
        }
        if (menu != nullptr) {
            g_object_unref(menu);
        }
    }

    std::function<void(const std::string&)> on_menu;
    IconDirectory icon_dir;
    GtkWidget* menu = nullptr; // owned reference (sunk)
    GObject* indicator = nullptr;
};

// Has three outcomes: a tray icon, an error text, or a null pointer without an error when no
// usable library was found. Callers must test the pointer even on success.
std::expected<std::unique_ptr<TrayIcon>, std::string> TrayIcon::create(TrayOptions options) {
    const std::optional<AppIndicatorApi> api = load_app_indicator();
    if (!api) {
        return std::unique_ptr<TrayIcon>();
    }
    auto icon_dir = IconDirectory::create(options.icon);
    if (!icon_dir) {
        return std::unexpected(icon_dir.error());
    }
    auto impl = std::make_unique<Impl>(std::move(*icon_dir));
    // Set before the items are connected, since each activation stores the address of this member.
    impl->on_menu = std::move(options.on_menu);

    impl->menu = gtk_menu_new();
    g_object_ref_sink(impl->menu);
    for (const TrayMenuItem& item : options.menu) {
        GtkWidget* widget = gtk_menu_item_new_with_label(item.text.c_str());
        g_signal_connect_data(widget, "activate", G_CALLBACK(on_item_activate),
                              new MenuActivation{item.id, &impl->on_menu}, free_activation, GConnectFlags{});
        gtk_menu_shell_append(GTK_MENU_SHELL(impl->menu), widget);
    }
    gtk_widget_show_all(impl->menu);

    const std::string icon_name = options.icon ? std::string(kIconName) : std::string();
    // The indicator's id names its bus object: the program's name keeps it apart from other programs' trays.
    const char* program = g_get_prgname();
    // A program named "app" with the id "main" gives "app-main"; without a program name the id
    // stands alone.
    const std::string indicator_id = program ? std::string(program) + "-" + options.id : options.id;
    impl->indicator = api->new_with_path(indicator_id.c_str(), icon_name.c_str(), kCategoryApplicationStatus,
                                         impl->icon_dir.path().c_str());
    // Returning here destroys impl, which releases the menu and removes the icon directory.
    if (impl->indicator == nullptr) {
        return std::unexpected(std::string("cannot create the tray icon"));
    }
    // The menu is attached before the status turns active, so the indicator is complete when it
    // appears.
    api->set_menu(impl->indicator, GTK_MENU(impl->menu));
    api->set_status(impl->indicator, kStatusActive);
    return std::unique_ptr<TrayIcon>(new TrayIcon(std::move(impl)));
}

TrayIcon::TrayIcon(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defaulted here because deleting Impl needs its full definition.
TrayIcon::~TrayIcon() = default;

} // namespace velmor::platform
