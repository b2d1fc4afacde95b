// Reading the embedded asset table: exact lookup, the request-path chain and the policy header.
#pragma once

#include "ipc.h"
#include "run_context.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmor::platform {

// The file's unpacked bytes (Brotli-decoded on each call), or none for an unknown path.
std::optional<Bytes> lookup(const AssetTable& table, std::string_view path);

bool has_asset(const AssetTable& table, std::string_view path);

// The shared script hashes followed by the page's own (nothing more for a non-page path).
std::vector<std::string> policy_hashes(const AssetTable& table, std::string_view path);

// The asset path that serves a request path: "/chats/" -> "/chats/index.html", "/404" -> "/404.html",
// anything unknown -> "/index.html".
std::string resolve_request_path(const AssetTable& table, std::string_view request_path);

// The content type by file name.
std::string_view content_type_for(std::string_view path);

// The Content-Security-Policy header value of an HTML page: every directive, script-src extended by
// the page's hashes.
std::string security_policy_header(const RunContext& context, std::string_view page_path);

} // namespace velmor::platform
