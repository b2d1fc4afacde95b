// The program's whole configuration, generated at build time and compiled in.
#pragma once

#include "ipc.h"

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velmor::platform {

// The built web client: path ("/index.html") -> Brotli stream of the file, plus the script hashes
// ("'sha256-<base64>'") that the page security policy needs. Sorted by path; views into static data.
struct AssetTable {
    struct File {
        std::string_view path;
        std::span<const std::uint8_t> brotli;
    };
    struct PageHashes {
        std::string_view path;
        std::span<const std::string_view> hashes;
    };
    std::span<const File> files;
    std::span<const std::string_view> shared_script_hashes;
    std::span<const PageHashes> page_script_hashes;
};

struct SemanticVersion {
    std::uint64_t major = 0;
    std::uint64_t minor = 0;
    std::uint64_t patch = 0;
};

struct PackageInfo {
    std::string name;
    SemanticVersion version;
    std::string description;
    std::string package_name;
};

// One entry of the permission lists: the command name ("notify", "plugin:http|fetch"), the glob
// patterns of the window labels it is granted to, and its URL scope, if any.
struct CommandGrant {
    std::vector<std::string> windows;
    std::optional<std::uint64_t> scope;
};

struct WindowIcon {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::span<const std::uint8_t> rgba; // width * height * 4 bytes
};

// An application icon as drawn: a square PNG file of `size` pixels.
struct AppIcon {
    std::uint32_t size = 0;
    std::span<const std::uint8_t> png;
};

struct RunContext {
    std::string product_name;
    std::string main_binary_name;
    std::string version;
    std::string identifier;
    std::map<std::string, std::string> security_policy; // directive -> value
    std::vector<std::string> bundle_icons;
    std::vector<std::string> deep_link_schemes;
    std::vector<std::string> update_endpoints;
    std::string update_public_key; // Base64 of a minisign public-key file
    std::string bundle_type;       // the package type a packaged build names: "deb", "rpm", "appimage" or ""
    PackageInfo package_info;
    std::map<std::string, CommandGrant> allowed_commands;
    std::map<std::uint64_t, UrlScope> command_scopes;
    std::optional<WindowIcon> default_window_icon;
    std::vector<AppIcon> app_icons; // for the desktop's icon theme
    AssetTable assets;
    bool developer_tools = false; // on only in non-release builds
};

// Generated: the embedded asset table of the built web client.
const AssetTable& embedded_asset_table();

// Generated: builds the run context from literals around the given asset table.
RunContext generate_context(const AssetTable& assets);

} // namespace velmor::platform
