// Files that the page makes itself (a "blob:" URL of the asset origin, such as a saved recovery
// key) are saved into the user's download folder; every other download is cancelled.
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

typedef struct _WebKitWebContext WebKitWebContext;

namespace velmor::platform {

// True for "blob:" URLs whose origin is the asset origin.
bool is_page_file_url(std::string_view url);

// The suggested name as a plain file name in the folder: its last path piece without control and format
// characters (bidirectional marks among them) and leading dots, at most 255 bytes with its extension kept;
// "file" when nothing is left.
std::string download_file_name(std::string_view suggested);

// "name (n).ext" for n of 2 and up, the name cut to stay within 255 bytes; the name itself for 1.
std::string numbered_file_name(std::string_view name, int number);

// The user's download folder, else the home folder.
std::filesystem::path download_folder();

// Moves the finished file to `name` in `folder`, or to its first free numbered name; an existing
// file is never overwritten. Answers where the file now is.
std::expected<std::filesystem::path, std::string> place_download(const std::filesystem::path& finished,
                                                                 const std::filesystem::path& folder,
                                                                 std::string_view name);

// Routes the web context's downloads as above.
void save_page_downloads(WebKitWebContext* context);

} // namespace velmor::platform
