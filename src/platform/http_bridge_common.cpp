/*
 * Vets what a page supplies for a request, and widens certificate trust for single messages.
 * admit_url refuses a URL that does not parse, has user-info or lacks a host before it asks
 * check_scope, while read_header_pairs turns JSON into pairs or stops at the first bad one.
 * TlsTrust parses its optional authority once in create; watch then ties it to a message, which
 * has to happen before that message's TLS handshake.
 */
#include "http_bridge_common.h"

namespace velmor::platform {
namespace {

// The signal comes only for a certificate that failed the usual check, so returning FALSE keeps
// the refusal. The flags of that check are ignored because the certificate is verified afresh
// here.
gboolean accept_from_extra_ca(SoupMessage* message, GTlsCertificate* certificate, GTlsCertificateFlags,
                              gpointer data) {
    auto* ca = static_cast<GTlsCertificate*>(data);
    GUri* uri = soup_message_get_uri(message);
    GObjectPtr<GSocketConnectable> identity(g_network_address_new(g_uri_get_host(uri), g_uri_get_port(uri)));
    // The result is a set of error flags, so a wrong host alone is enough to refuse.
    return g_tls_certificate_verify(certificate, identity.get(), ca) == 0;
}

} // namespace

bool is_http_token(const std::string& text) {
    static constexpr std::string_view separators = "()<>@,;:\\\"/[]?={} \t";
    if (text.empty())
        return false;
    // The unsigned type matters: as a negative char, a byte from 0x80 up would miss the upper
    // test. "X-Id" passes, "X Id" fails on the space.
    for (unsigned char c : text)
        if (c <= 0x20 || c >= 0x7f || separators.find(static_cast<char>(c)) != std::string_view::npos)
            return false;
    return true;
}

std::expected<HeaderPairs, std::string> read_header_pairs(const Json& headers) {
    HeaderPairs out;
    if (headers.is_null())
        return out;
    const std::string shape = "`headers` must be a list of [name, value] pairs";
    if (!headers.is_array())
        return std::unexpected(shape);
    for (const auto& pair : headers) {
        if (!pair.is_array() || pair.size() != 2 || !pair[0].is_string() || !pair[1].is_string())
            return std::unexpected(shape);
        std::string name = pair[0].get<std::string>();
        std::string value = pair[1].get<std::string>();
        // The length 3 is spelled out because the view would otherwise end at the NUL and not
        // search for it.
        if (!is_http_token(name) || value.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos)
            return std::unexpected("bad header " + name);
        out.emplace_back(std::move(name), std::move(value));
    }
    return out;
}

std::expected<GUriPtr, std::string> admit_url(const IpcCall& call, const std::string& url) {
    GUriPtr uri(g_uri_parse(url.c_str(), static_cast<GUriFlags>(SOUP_HTTP_URI_FLAGS), nullptr), g_uri_unref);
    // Credentials never travel in a URL, so a URL carrying them is out of scope.
    if (!uri || g_uri_get_userinfo(uri.get()) || !g_uri_get_host(uri.get()) || !*g_uri_get_host(uri.get()))
        return std::unexpected("url not allowed on the configured scope: " + url);
    if (auto allowed = check_scope(call, url); !allowed)
        return std::unexpected(allowed.error());
    return uri;
}

std::expected<TlsTrust, std::string> TlsTrust::create(const std::optional<std::string>& extra_ca_pem) {
    TlsTrust trust;
    if (extra_ca_pem) {
        GError* error = nullptr;
        GTlsCertificate* ca = g_tls_certificate_new_from_pem(extra_ca_pem->c_str(), -1, &error);
        if (!ca)
            return std::unexpected(take_error_text(error));
        trust.extra_ca_ = std::shared_ptr<GTlsCertificate>(ca, g_object_unref);
    }
    return trust;
}

void TlsTrust::watch(SoupMessage* message) const {
    if (!extra_ca_)
        return;
    // The connection holds its own reference to the authority, released with the closure, so the
    // message may outlive this TlsTrust.
    g_signal_connect_data(
        message, "accept-certificate", G_CALLBACK(accept_from_extra_ca), g_object_ref(extra_ca_.get()),
        [](gpointer ca, GClosure*) { g_object_unref(ca); }, GConnectFlags(0));
}

} // namespace velmor::platform
