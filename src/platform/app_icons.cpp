/*
 * Copies the application's icons into the user's hicolor icon theme, one PNG per size. For each
 * icon it builds the target path, compares the file there with the embedded bytes, and creates the
 * directory and writes when they differ. The first failure ends the loop with its error text, and
 * icons written before it stay.
 */
#include "platform/app_icons.h"

#include "platform/gobject_ptr.h"

#include <filesystem>
#include <system_error>

namespace velmor::platform {
namespace {

bool holds(const std::string& path, std::span<const std::uint8_t> bytes) {
    gchar* contents = nullptr;
    gsize length = 0;
    if (!g_file_get_contents(path.c_str(), &contents, &length, nullptr)) {
        return false;
    }
    GCharPtr owned(contents);
    // The length test must come first, since std::equal reads as many bytes from contents as the
    // icon has.
    return length == bytes.size() &&
           std::equal(bytes.begin(), bytes.end(), reinterpret_cast<const std::uint8_t*>(contents));
}

} // namespace

std::expected<void, std::string> install_app_icons(std::span<const AppIcon> icons, const std::string& name) {
    for (const AppIcon& icon : icons) {
        const std::string size = std::to_string(icon.size);
        const std::filesystem::path dir =
            std::filesystem::path(g_get_user_data_dir()) / "icons" / "hicolor" / (size + "x" + size) / "apps";
        const std::string path = (dir / (name + ".png")).string();
        if (holds(path, icon.png)) {
            continue;
        }
        std::error_code made;
        std::filesystem::create_directories(dir, made);
        if (made) {
            return std::unexpected(made.message());
        }
        GError* error = nullptr;
        // The consistent mode means that a crash leaves either the old file or the new one, not a
        // mixture.
        if (!g_file_set_contents_full(path.c_str(), reinterpret_cast<const char*>(icon.png.data()),
                                      static_cast<gssize>(icon.png.size()), G_FILE_SET_CONTENTS_CONSISTENT,
                                      0644, &error)) {
            return std::unexpected(take_error_text(error));
        }
    }
    return {};
}

} // namespace velmor::platform
