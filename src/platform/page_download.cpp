#include "platform/page_download.h"

#include "platform/asset_origin.h"
#include "platform/gobject_ptr.h"

#include <cerrno>
#include <cstring>
#include <glib/gstdio.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

namespace velmor::platform {

namespace {

constexpr std::string_view kBlobPrefix = "blob:";
constexpr int kMaxNumberedNames = 10000;

// One download of a page file: written to a temporary file in the download folder, then renamed.
struct PageDownload {
    std::filesystem::path folder;
    std::filesystem::path temporary;
    std::string name;
    bool failed = false;
};

void remove_temporary(PageDownload& download) {
    if (!download.temporary.empty()) {
        g_remove(download.temporary.c_str());
        download.temporary.clear();
    }
}

gboolean decide_destination(WebKitDownload* webkit_download, gchar* suggested, gpointer data) {
    auto& download = *static_cast<PageDownload*>(data);
    download.name = download_file_name(suggested != nullptr ? suggested : "");
    std::string pattern = (download.folder / ("." + download.name + ".XXXXXX.part")).string();
    const int fd = g_mkstemp(pattern.data());
    if (fd < 0) {
        download.failed = true;
        webkit_download_cancel(webkit_download);
        return TRUE;
    }
    close(fd);
    download.temporary = pattern;
    GCharPtr uri(g_filename_to_uri(pattern.c_str(), nullptr, nullptr));
    // The temporary file was made here, exclusively, so writing over it is writing into it.
    webkit_download_set_allow_overwrite(webkit_download, TRUE);
    webkit_download_set_destination(webkit_download, uri.get());
    return TRUE;
}

void download_failed(WebKitDownload*, GError*, gpointer data) {
    static_cast<PageDownload*>(data)->failed = true;
}

// Emitted last, after "failed" too.
void download_finished(WebKitDownload* webkit_download, gpointer data) {
    std::unique_ptr<PageDownload> download(static_cast<PageDownload*>(data));
    g_signal_handlers_disconnect_by_data(webkit_download, data);
    if (!download->failed && !download->temporary.empty()) {
        auto placed = place_download(download->temporary, download->folder, download->name);
        if (placed) {
            download->temporary.clear();
        } else {
            g_warning("saving %s failed: %s", download->name.c_str(), placed.error().c_str());
        }
    }
    remove_temporary(*download);
}

void download_started(WebKitWebContext*, WebKitDownload* webkit_download, gpointer) {
    const char* uri = webkit_uri_request_get_uri(webkit_download_get_request(webkit_download));
    if (uri == nullptr || !is_page_file_url(uri)) {
        webkit_download_cancel(webkit_download);
        return;
    }
    auto* download = new PageDownload;
    download->folder = download_folder();
    g_signal_connect(webkit_download, "decide-destination", G_CALLBACK(decide_destination), download);
    g_signal_connect(webkit_download, "failed", G_CALLBACK(download_failed), download);
    g_signal_connect(webkit_download, "finished", G_CALLBACK(download_finished), download);
}

} // namespace

bool is_page_file_url(std::string_view url) {
    return url.size() > kBlobPrefix.size() &&
           g_ascii_strncasecmp(url.data(), kBlobPrefix.data(), kBlobPrefix.size()) == 0 &&
           is_asset_origin_url(url.substr(kBlobPrefix.size()));
}

std::string download_file_name(std::string_view suggested) {
    const auto slash = suggested.find_last_of('/');
    std::string_view name = slash == std::string_view::npos ? suggested : suggested.substr(slash + 1);
    if (name.empty() || name == "." || name == "..") {
        return "download";
    }
    return std::string(name);
}

std::string numbered_file_name(std::string_view name, int number) {
    if (number <= 1) {
        return std::string(name);
    }
    const std::filesystem::path path(name);
    const std::string suffix = " (" + std::to_string(number) + ")";
    if (!path.has_extension() || path.stem().empty()) {
        return std::string(name) + suffix;
    }
    return path.stem().string() + suffix + path.extension().string();
}

std::filesystem::path download_folder() {
    const char* downloads = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
    if (downloads != nullptr && g_file_test(downloads, G_FILE_TEST_IS_DIR)) {
        return downloads;
    }
    return g_get_home_dir();
}

std::expected<std::filesystem::path, std::string> place_download(const std::filesystem::path& finished,
                                                                 const std::filesystem::path& folder,
                                                                 std::string_view name) {
    for (int number = 1; number <= kMaxNumberedNames; ++number) {
        const std::filesystem::path target = folder / numbered_file_name(name, number);
        // A hard link is made only where no file is: the no-overwrite rename.
        if (link(finished.c_str(), target.c_str()) == 0) {
            g_remove(finished.c_str());
            return target;
        }
        if (errno != EEXIST) {
            return std::unexpected(std::string(std::strerror(errno)));
        }
    }
    return std::unexpected(std::string("no free file name"));
}

void save_page_downloads(WebKitWebContext* context) {
    g_signal_connect(context, "download-started", G_CALLBACK(download_started), nullptr);
}

} // namespace velmor::platform
