/*
 * Prepares a private file on disk and opens a libsoup text cookie jar on it. The directory comes
 * first, then the file with its mode, and the jar last, so the jar never works on a file whose
 * mode has not been set.
 */
#include "cookie_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmor::platform {

std::filesystem::path default_cookie_file(const std::string& identifier) {
    return std::filesystem::path(g_get_user_data_dir()) / identifier / "cookies.txt";
}

std::expected<SoupCookieJar*, std::string> open_cookie_file(const std::filesystem::path& file) {
    std::string dir = file.parent_path().string();
    if (g_mkdir_with_parents(dir.c_str(), 0700) != 0)
        return std::unexpected("cannot create " + dir + ": " + std::strerror(errno));
    // The jar appends to the file and rewrites it in place, so the mode set here stays.
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    // O_NOFOLLOW makes the open fail when the file itself is a symbolic link.
    if (fd < 0)
        return std::unexpected("cannot open " + file.string() + ": " + std::strerror(errno));
    // The mode given to open counts only when the file is created, so an existing file needs this
    // call.
    int chmodded = ::fchmod(fd, 0600);
    // Saved because close may overwrite errno.
    int chmod_errno = errno;
    ::close(fd);
    if (chmodded != 0)
        return std::unexpected("cannot protect " + file.string() + ": " + std::strerror(chmod_errno));
    return soup_cookie_jar_text_new(file.c_str(), FALSE);
}

} // namespace velmor::platform
