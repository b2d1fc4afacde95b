// App::restart: the program image is replaced in place, so the new program never meets this
// instance on the session bus.
#include "platform/app.h"
#include "platform/desktop_entry.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <glib.h>
#include <linux/close_range.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace velmor::platform {
namespace {

constexpr std::string_view kDeletedSuffix = " (deleted)";

// The file to start: $APPIMAGE for an AppImage, else the program's path (which a package update
// has replaced, so the link of the old image may read "<path> (deleted)").
std::string restart_path() {
    if (const char* appimage = g_getenv("APPIMAGE"); appimage != nullptr && g_path_is_absolute(appimage)) {
        return appimage;
    }
    auto path = current_program_path();
    if (!path) {
        panic("could not restart the program: " + path.error());
    }
    if (path->ends_with(kDeletedSuffix)) {
        path->resize(path->size() - kDeletedSuffix.size());
    }
    return *path;
}

// No descriptor of this image (the bus connection above all) may live on in the next one.
void close_on_exec_from(int first) {
    if (syscall(SYS_close_range, first, ~0U, CLOSE_RANGE_CLOEXEC) == 0) {
        return;
    }
    if (DIR* dir = opendir("/proc/self/fd")) {
        const int own = dirfd(dir);
        while (dirent* entry = readdir(dir)) {
            int fd = std::atoi(entry->d_name);
            if (fd >= first && fd != own) {
                fcntl(fd, F_SETFD, FD_CLOEXEC);
            }
        }
        closedir(dir);
    }
}

} // namespace

void App::restart() {
    const std::string path = restart_path();
    std::vector<std::string> args = this->args();
    std::vector<char*> argv;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (i == 0 || args[i] != "--hidden") {
            argv.push_back(args[i].data());
        }
    }
    argv.push_back(nullptr);
    close_on_exec_from(STDERR_FILENO + 1);
    execv(path.c_str(), argv.data());
    panic("could not restart the program: " + path + ": " + std::strerror(errno));
}

} // namespace velmor::platform
