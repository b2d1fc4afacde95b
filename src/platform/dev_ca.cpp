/*
 * Supplies extra certificates for development use, with the preprocessor deciding what exists.
 * Without VELMOR_DEV_CA the authority is nullopt and the webview is left alone; the webview
 * exception also needs VELMOR_DEV_WEB_HOST.
 */
#include "dev_ca.h"

#if VELMOR_DEV_CA
#include "dev_ca_pem.h"
#include "platform/gobject_ptr.h"

#include <gio/gio.h>
#include <webkit2/webkit2.h>
#endif

namespace velmor::platform {

std::optional<std::string> dev_ca_pem() {
#if VELMOR_DEV_CA
    return std::string(kDevCaPem);
#else
    return std::nullopt;
#endif
}

#if VELMOR_DEV_CA && defined(VELMOR_DEV_WEB_HOST)
namespace {

// "host", "host:port", "[v6]" or "[v6]:port" without the port and brackets.
std::string host_name(std::string host) {
    const auto colon = host.rfind(':');
    const bool bracketed = !host.empty() && host.front() == '[';
    // A port is cut only after "]" or at a sole colon, so a bare IPv6 address stays whole.
    // "[::1]:8080" becomes "::1", and "dev:443" becomes "dev".
    if (colon != std::string::npos &&
        (bracketed ? colon > 0 && host[colon - 1] == ']' : host.find(':') == colon)) {
        host.resize(colon);
    }
    if (bracketed && host.size() >= 2 && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    return host;
}

} // namespace
#endif

void trust_dev_web_host(WebKitWebContext* context) {
#if VELMOR_DEV_CA && defined(VELMOR_DEV_WEB_HOST)
    GError* error = nullptr;
    // The length -1 tells GLib that the PEM text ends at its NUL.
    GObjectPtr<GTlsCertificate> certificate(g_tls_certificate_new_from_pem(kDevServerPem, -1, &error));
    const GErrorPtr failure(error);
    // A certificate that does not parse adds no exception, and startup goes on.
    if (!certificate)
        return;
    webkit_web_context_allow_tls_certificate_for_host(context, certificate.get(),
                                                      host_name(VELMOR_DEV_WEB_HOST).c_str());
#else
    (void)context;
#endif
}

} // namespace velmor::platform
