// Answers to requests of the asset scheme: bytes with their type, or a refusal.
#pragma once

#include "ipc.h"

#include <string>
#include <utility>
#include <vector>
#include <webkit2/webkit2.h>

namespace velmor::platform {

// Finishes the request with a 200 answer over `bytes`, without a copy: `type` as its content type
// and as a header (so the page's fetch sees it), and `headers` beside it.
void finish_scheme_request(WebKitURISchemeRequest* request, Bytes bytes, const std::string& type,
                           const std::vector<std::pair<std::string, std::string>>& headers = {});

// Finishes the request as not found, with `text` as the error.
void refuse_scheme_request(WebKitURISchemeRequest* request, const char* text);

} // namespace velmor::platform
