// The deep-link plug-in ("deep-link"): registers the configured URL schemes with the desktop through
// the handler desktop entry, keeps the current link and emits "deep-link://new-url" for links that
// later launches bring.
#pragma once

#include "platform/plugin.h"
#include "platform/run_context.h"

#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace velmor::platform {

inline constexpr std::string_view kNewUrlEvent = "deep-link://new-url";
// The launcher entry's name; the launcher badge refers to it.
inline constexpr std::string_view kDesktopEntryName = "Velmor.desktop";

// The link a command line carries for the plug-in: its one argument after the program's path,
// when that is a URL of one of the schemes.
std::optional<std::string> launch_link(const std::vector<std::string>& args,
                                       const std::vector<std::string>& schemes);

// Adds "x-scheme-handler/<scheme>" defaults naming the entry to a mimeapps.list file, keeping the
// rest of the file. A file that exists but does not read as a key file is left as it is (an error).
std::expected<void, std::string> set_default_scheme_handlers(const std::string& mimeapps_path,
                                                             const std::vector<std::string>& schemes,
                                                             std::string_view entry_name);

class DeepLinkPlugin final : public Plugin {
  public:
    std::string_view name() const override { return "deep-link"; }
    // Reads the schemes from the run context and records the first launch's link as current.
    std::expected<void, std::string> initialize(App& app) override;
    // "get_current": the current links or null.
    bool handle(const std::string& command, IpcCall& call, Reply& reply) override;

    // A later launch's command line: its link, if any, becomes current and is emitted.
    void take_launch_arguments(App& app, const std::vector<std::string>& args);

    // Writes $XDG_DATA_HOME/applications/Velmor.desktop handling every scheme and makes it the
    // default handler in $XDG_CONFIG_HOME/mimeapps.list.
    std::expected<void, std::string> register_schemes() const;

  private:
    std::vector<std::string> schemes_;
    std::string product_name_;
    std::string icon_name_;         // the identifier, the desktop entry's Icon
    std::vector<AppIcon> app_icons_; // installed with the entry
    mutable std::mutex mutex_;
    std::optional<std::vector<std::string>> current_;
};

} // namespace velmor::platform
