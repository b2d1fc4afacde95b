/*
 * Follows a WebKit download from start to finish through signal handlers that share one heap
 * record. The start handler cancels whatever is not a page file; otherwise WebKit writes into a
 * fresh temporary file in the download folder. The finish handler links that file to the first
 * free name, removes what is left over and frees the record. The name helpers turn the page's
 * suggestion into a single file name that fits the length limit.
 */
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
// The longest file name the file systems take, in bytes.
constexpr std::size_t kMaxNameBytes = 255;

// The longest start of the UTF-8 text within `bytes`, never cutting a character.
std::string_view utf8_prefix(std::string_view text, std::size_t bytes) {
    if (text.size() <= bytes) {
        return text;
    }
    std::size_t end = bytes;
    // text[end] is the first byte left out; if it continues a character, the cut moves back to
    // that character's start. "aé" takes 3 bytes: cut to 2, the end falls before the second byte
    // of "é", so it moves to 1 and leaves "a".
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
        --end;
    }
    return text.substr(0, end);
}

// The name cut to `bytes`, its extension kept when there is one.
std::string fit_name(std::string_view name, std::size_t bytes) {
    if (name.size() <= bytes) {
        return std::string(name);
    }
    const auto dot = name.find_last_of('.');
    // A dot in first place starts a hidden name, not an extension.
    const std::string_view extension =
        dot == std::string_view::npos || dot == 0 ? std::string_view() : name.substr(dot);
    // An extension of half the space or more is cut like the rest of the name. This also keeps the
    // subtraction below from wrapping. A name of 300 letters plus ".pdf", cut to 255, keeps 251
    // letters and the 4 bytes of ".pdf".
    if (extension.size() >= bytes / 2) {
        return std::string(utf8_prefix(name, bytes));
    }
    return std::string(utf8_prefix(name.substr(0, dot), bytes - extension.size())) + std::string(extension);
}

// The text without control and format characters (bidirectional marks among them); invalid bytes become
// U+FFFD.
std::string without_hidden_characters(std::string_view text) {
    // Made valid first, because the g_utf8 steps in the loop must not meet broken sequences.
    GCharPtr valid(g_utf8_make_valid(text.data(), static_cast<gssize>(text.size())));
    std::string kept;
    for (const gchar* at = valid.get(); *at != '\0';) {
        const gchar* next = g_utf8_next_char(at);
        const GUnicodeType type = g_unichar_type(g_utf8_get_char(at));
        if (type != G_UNICODE_CONTROL && type != G_UNICODE_FORMAT) {
            kept.append(at, static_cast<std::size_t>(next - at));
        }
        at = next;
    }
    return kept;
}

// One download of a page file: written to a temporary file in the download folder, then renamed.
struct PageDownload {
    std::filesystem::path folder;
    // Empty while there is no temporary file to remove.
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
    // Named apart from the file, so that a long name still leaves room for the temporary one.
    std::string pattern = (download.folder / ".velmor-download-XXXXXX.part").string();
    // Creates the file and writes its real name over the X characters, so `pattern` is the true
    // path from here on. The descriptor is not needed: WebKit gets the file by URI.
    const int fd = g_mkstemp(pattern.data());
    if (fd < 0) {
        // The record is not freed here, as the finish handler still needs it.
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
    // Only marks the failure; the clean-up waits for the finish handler.
    static_cast<PageDownload*>(data)->failed = true;
}

// Emitted last, after "failed" too.
void download_finished(WebKitDownload* webkit_download, gpointer data) {
    // Takes over the record made at the start and frees it on return. The handlers are
    // disconnected because they hold the same pointer.
    std::unique_ptr<PageDownload> download(static_cast<PageDownload*>(data));
    g_signal_handlers_disconnect_by_data(webkit_download, data);
    if (!download->failed && !download->temporary.empty()) {
        auto placed = place_download(download->temporary, download->folder, download->name);
        if (placed) {
            // The file has its final name now, so the clean-up below has nothing to remove. After
            // a failure or a cancel the path is still set and the file is deleted.
            download->temporary.clear();
        } else {
            g_warning("saving %s failed: %s", download->name.c_str(), placed.error().c_str());
        }
    }
    remove_temporary(*download);
}

void download_started(WebKitWebContext*, WebKitDownload* webkit_download, gpointer) {
    const char* uri = webkit_uri_request_get_uri(webkit_download_get_request(webkit_download));
    // Cancelled before a record exists or a handler is connected, so there is nothing to free.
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
    // The length test comes first because the comparison reads five bytes and a view need not end
    // in a NUL. It also turns down a bare "blob:".
    return url.size() > kBlobPrefix.size() &&
           g_ascii_strncasecmp(url.data(), kBlobPrefix.data(), kBlobPrefix.size()) == 0 &&
           is_asset_origin_url(url.substr(kBlobPrefix.size()));
}

std::string download_file_name(std::string_view suggested) {
    const auto separator = suggested.find_last_of("/\\");
    // Hidden characters go before the leading dots are looked for; otherwise one placed ahead of
    // the dots would keep them. "x/..a.txt" ends as "a.txt".
    const std::string shown = without_hidden_characters(
        separator == std::string_view::npos ? suggested : suggested.substr(separator + 1));
    const auto first = shown.find_first_not_of('.');
    if (first == std::string::npos) {
        return "file";
    }
    return fit_name(std::string_view(shown).substr(first), kMaxNameBytes);
}

std::string numbered_file_name(std::string_view name, int number) {
    if (number <= 1) {
        return std::string(name);
    }
    const std::filesystem::path path(name);
    const std::string suffix = " (" + std::to_string(number) + ")";
    // Without an extension the number goes at the end: "README" gives "README (2)". Otherwise it
    // goes before the last extension only, so "a.tar.gz" gives "a.tar (2).gz".
    if (!path.has_extension() || path.stem().empty()) {
        return fit_name(name, kMaxNameBytes - suffix.size()) + suffix;
    }
    const std::string extension = path.extension().string();
    return fit_name(path.stem().string(), kMaxNameBytes - suffix.size() - extension.size()) + suffix +
           extension;
}

std::filesystem::path download_folder() {
    const char* downloads = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
    // The configured folder may be unset or no longer exist; both cases fall back to the home
    // folder.
    if (downloads != nullptr && g_file_test(downloads, G_FILE_TEST_IS_DIR)) {
        return downloads;
    }
    return g_get_home_dir();
}

std::expected<std::filesystem::path, std::string> place_download(const std::filesystem::path& finished,
                                                                 const std::filesystem::path& folder,
                                                                 std::string_view name) {
    // Tries "a.txt", then "a (2).txt" and so on. A hard link cannot cross file systems, so
    // `finished` must be on the same one as `folder`; the temporary file is made there for that
    // reason.
    for (int number = 1; number <= kMaxNumberedNames; ++number) {
        const std::filesystem::path target = folder / numbered_file_name(name, number);
        // A hard link is made only where no file is: the no-overwrite rename.
        if (link(finished.c_str(), target.c_str()) == 0) {
            g_remove(finished.c_str());
            return target;
        }
        // Only a taken name is worth another try; other errors end the search. The finished file
        // then stays where it was, for the caller to remove.
        if (errno != EEXIST) {
            return std::unexpected(std::string(std::strerror(errno)));
        }
    }
    return std::unexpected(std::string("no free file name"));
}

void save_page_downloads(WebKitWebContext* context) {
    // Call once per context: a second call would connect the handler again and run it twice for
    // each download.
    g_signal_connect(context, "download-started", G_CALLBACK(download_started), nullptr);
}

} // namespace velmor::platform
