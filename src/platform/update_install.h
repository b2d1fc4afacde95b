// Installing a verified update by the installed package type: an AppImage's file is replaced in
// place; a Debian or RPM package goes to the package manager with administrator rights.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace velmor::platform {

// "appimage" when `appimage` (the value of $APPIMAGE) is an absolute path to a regular file the
// user may write; else the build's package type when it is "deb" or "rpm"; else "unknown".
std::string installed_bundle_type(std::string_view build_type, const char* appimage);

// The type for this process: the build's type and $APPIMAGE.
std::string current_bundle_type(std::string_view build_type);

// The system calls of replace_file, apart so that a test can make one fail.
struct FileCalls {
    int (*open)(const char* path, int flags, mode_t mode);
    ssize_t (*write)(int fd, const void* data, std::size_t size);
    int (*fsync)(int fd);
    int (*rename)(const char* from, const char* to);
};
const FileCalls& posix_file_calls();

// Writes the bytes beside the target under a private name (mode 0755), syncs them, renames the
// file over the target and syncs the directory. On failure the target is untouched and the
// private file removed.
std::expected<void, std::string> replace_file(const std::string& target, std::span<const std::uint8_t> bytes,
                                              const FileCalls& calls = posix_file_calls());

// "deb" (dpkg -i) or "rpm" (rpm -U) from a fresh 0700 directory, through pkexec; without it the
// password asked for with zenity goes to `sudo -S -k` on its standard input only.
std::expected<void, std::string> install_package(std::string_view type, std::span<const std::uint8_t> bytes);

// Installs for the bundle type; an AppImage replaces `appimage_path`.
std::expected<void, std::string> install_update(std::string_view bundle_type,
                                                const std::string& appimage_path,
                                                std::span<const std::uint8_t> bytes);

} // namespace velmor::platform
