#include "http_bridge_common.h"

namespace velmor::platform {
namespace {

gboolean accept_from_extra_ca(SoupMessage* message, GTlsCertificate* certificate, GTlsCertificateFlags,
                              gpointer data) {
    auto* ca = static_cast<GTlsCertificate*>(data);
    GUri* uri = soup_message_get_uri(message);
    GObjectPtr<GSocketConnectable> identity(g_network_address_new(g_uri_get_host(uri), g_uri_get_port(uri)));
    return g_tls_certificate_verify(certificate, identity.get(), ca) == 0;
}

} // namespace

std::string take_error_text(GError* error) {
    if (!error)
        return "unknown error";
    std::string text = error->message;
    g_error_free(error);
    return text;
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
    g_signal_connect_data(
        message, "accept-certificate", G_CALLBACK(accept_from_extra_ca), g_object_ref(extra_ca_.get()),
        [](gpointer ca, GClosure*) { g_object_unref(ca); }, GConnectFlags(0));
}

} // namespace velmor::platform
