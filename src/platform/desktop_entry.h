// Desktop entry files (freedesktop desktop-entry format) of the running program: the launcher and
// scheme-handler entry and the start-at-login entry.
#pragma once

#include <expected>
#include <glib.h>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace velmor::platform {

// The absolute path of the running program.
std::expected<std::string, std::string> current_program_path();

// One argument of an Exec key: quoted in double quotes when it holds a reserved character, with
// '"', '`', '$' and '\' escaped inside the quotes; every '%' doubled.
std::string exec_argument(std::string_view argument);

// The Exec value: the program and its arguments, each as above, then the field codes unquoted.
std::string exec_line(std::string_view program, const std::vector<std::string>& arguments,
                      std::string_view field_codes = {});

// Saves the key file to the path (replacing it atomically), creating the directories first.
std::expected<void, std::string> save_key_file(GKeyFile* file, const std::string& path);

// Writes the "Desktop Entry" group's keys into the file, keeping other keys and groups of an existing
// file; creates the directories. The write replaces the file atomically.
std::expected<void, std::string> write_desktop_entry(const std::string& path,
                                                     const std::map<std::string, std::string>& keys);

} // namespace velmor::platform
