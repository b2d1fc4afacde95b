// The updater's HTTPS GET: run on the calling thread over a private main context, with a cap on the
// body, a connect and a no-data time-out, no cookies and no credentials. The development CA is
// trusted where the build has one (as by the bridges).
#pragma once

#include "ipc.h"

#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>

namespace velmor::platform {

struct HttpLimits {
    std::uint64_t max_bytes = 0;
    std::chrono::milliseconds connect_timeout{30'000};
    std::chrono::milliseconds idle_timeout{60'000};
};

struct HttpGetRequest {
    std::string url;    // https only
    std::string accept; // the Accept header
    HttpLimits limits;
    std::optional<std::string> extra_ca_pem;
};

struct HttpGetResponse {
    unsigned status = 0;
    std::string reason;
    std::optional<std::uint64_t> content_length; // as parse_content_length reads it
    Bytes body;                                  // read only for a status in 200..299
};

// Called for each body chunk with its length and the response's Content-Length.
using ChunkObserver = std::function<void(std::size_t length, std::optional<std::uint64_t> content_length)>;

// Fails before any connection for a URL that is not https or carries user-info; a Content-Length
// over the cap fails before the body, and a longer body fails when it passes the cap.
std::expected<HttpGetResponse, std::string> https_get(const HttpGetRequest& request,
                                                      const ChunkObserver& on_chunk = {});

} // namespace velmor::platform
