// The opener plug-in ("opener"): hands web and mail links to the desktop's default handler through
// GIO, never a shell. Its page script sends new-window link clicks to the system instead of the webview.
#pragma once

#include "platform/plugin.h"

#include <expected>
#include <string>
#include <string_view>

namespace velmor::platform {

// A mailto URL without the header fields that ask a mail program to attach local files ("attach",
// "attachment", "attachments", compared after percent-decoding and trimming blanks, without case). Other URLs
// come back unchanged.
std::string without_mailto_attachments(std::string_view url);

class OpenerPlugin final : public Plugin {
  public:
    std::string_view name() const override { return "opener"; }
    // "open_url" {url}: checked against the call's URL scope first.
    bool handle(const std::string& command, IpcCall& call, Reply& reply) override;
    std::vector<std::string> page_scripts() const override;

    // Opens the URL in the desktop's handler for its scheme.
    std::expected<void, std::string> open_url(const std::string& url);
};

} // namespace velmor::platform
