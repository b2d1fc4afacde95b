// What the HTTP and WebSocket bridges share: admitting URLs and the trust of server certificates (the
// system's authorities, plus one extra authority when the build carries one).
#pragma once

#include "gobject_ptr.h"
#include "ipc.h"

#include <expected>
#include <libsoup/soup.h>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace velmor::platform {

using GUriPtr = std::unique_ptr<GUri, decltype(&g_uri_unref)>;

// Parses a URL the page wants a bridge to reach and admits it only when it has no user-info and
// the call's scope allows it; the refusal text is the scope's.
std::expected<GUriPtr, std::string> admit_url(const IpcCall& call, const std::string& url);

using HeaderPairs = std::vector<std::pair<std::string, std::string>>;

// An HTTP token (a method or a header name).
bool is_http_token(const std::string& text);

// Request headers as the page sends them: null, or a list of [name, value] pairs with token names
// and values without line breaks or NULs. The error is the text for the argument error.
std::expected<HeaderPairs, std::string> read_header_pairs(const Json& headers);

class TlsTrust {
  public:
    static std::expected<TlsTrust, std::string> create(const std::optional<std::string>& extra_ca_pem);

    // Lets the message accept a certificate that the system rejects but the extra authority issued
    // for the message's host and port.
    void watch(SoupMessage* message) const;

  private:
    std::shared_ptr<GTlsCertificate> extra_ca_;
};

} // namespace velmor::platform
