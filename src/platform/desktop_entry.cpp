/*
 * Builds the Exec command line of a desktop entry and writes key files to disk. exec_line quotes
 * the program and each argument through exec_argument and leaves field codes raw, and
 * write_desktop_entry merges finished values into what the file already holds. Saving goes through
 * save_key_file, which other key files can use too.
 */
#include "platform/desktop_entry.h"

#include "platform/gobject_ptr.h"

#include <filesystem>
#include <glib.h>
#include <system_error>

namespace velmor::platform {
namespace {

constexpr std::string_view kReserved = " \t\n\"'\\><~|&;$*?#()`";
constexpr std::string_view kEscapedInQuotes = "\"`$\\";

} // namespace

std::expected<std::string, std::string> current_program_path() {
    std::error_code error;
    // The kernel's link gives the running binary itself, whatever argv[0] or the working directory
    // says.
    const auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        return std::unexpected(error.message());
    }
    return path.string();
}

// The argument "a b$5%" becomes "a b\$5%%" inside double quotes: the space forces the quotes, "$"
// gets a backslash and "%" is doubled. An empty argument becomes a pair of quotes, as it would
// otherwise vanish from the line.
std::string exec_argument(std::string_view argument) {
    const bool quote = argument.empty() || argument.find_first_of(kReserved) != std::string_view::npos;
    std::string out = quote ? "\"" : "";
    for (const char c : argument) {
        if (c == '%') {
            out += "%%";
            continue;
        }
        if (quote && kEscapedInQuotes.find(c) != std::string_view::npos) {
            out += '\\';
        }
        out += c;
    }
    if (quote) {
        out += '"';
    }
    return out;
}

std::string exec_line(std::string_view program, const std::vector<std::string>& arguments,
                      std::string_view field_codes) {
    std::string line = exec_argument(program);
    for (const std::string& argument : arguments) {
        line += ' ';
        line += exec_argument(argument);
    }
    // Field codes bypass exec_argument, which would turn "%u" into "%%u", a literal percent sign
    // and a "u".
    if (!field_codes.empty()) {
        line += ' ';
        line += field_codes;
    }
    return line;
}

std::expected<void, std::string> save_key_file(GKeyFile* file, const std::string& path) {
    std::error_code dir_error;
    // Directories that already exist are not an error here.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), dir_error);
    if (dir_error) {
        return std::unexpected(dir_error.message());
    }
    GError* raw = nullptr;
    if (!g_key_file_save_to_file(file, path.c_str(), &raw)) {
        return std::unexpected(take_error_text(raw));
    }
    return {};
}

std::expected<void, std::string> write_desktop_entry(const std::string& path,
                                                     const std::map<std::string, std::string>& keys) {
    GKeyFilePtr file(g_key_file_new());
    // Without KEEP_TRANSLATIONS GLib loads only the current locale's translated keys, and saving
    // would drop the rest. A missing file simply leaves the key file empty, so the entry starts
    // from the given keys.
    const auto flags = static_cast<GKeyFileFlags>(G_KEY_FILE_KEEP_COMMENTS | G_KEY_FILE_KEEP_TRANSLATIONS);
    (void)g_key_file_load_from_file(file.get(), path.c_str(), flags, nullptr);
    for (const auto& [key, value] : keys) {
        // GLib escapes backslashes when it stores a string, so "\$" from exec_argument reaches the
        // file as "\\$". Values must therefore be passed without that second layer.
        g_key_file_set_string(file.get(), G_KEY_FILE_DESKTOP_GROUP, key.c_str(), value.c_str());
    }
    return save_key_file(file.get(), path);
}

} // namespace velmor::platform
