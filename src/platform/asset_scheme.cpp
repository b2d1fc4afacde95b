#include "platform/app_impl.h"
#include "platform/asset_origin.h"
#include "platform/asset_table.h"

namespace velmor::platform {

namespace {

void fail(WebKitURISchemeRequest* request, const char* text) {
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, text);
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
}

void serve(WebKitURISchemeRequest* request, gpointer data) {
    auto& app = *static_cast<App::Impl*>(data);
    if (!is_asset_origin_url(webkit_uri_scheme_request_get_uri(request))) {
        fail(request, "not an address of the application");
        return;
    }
    if (serve_ipc_bytes(app, request)) {
        return;
    }
    const AssetTable& table = app.context.assets;
    std::string path = resolve_request_path(table, webkit_uri_scheme_request_get_path(request));
    auto bytes = lookup(table, path);
    if (!bytes) {
        fail(request, "damaged asset");
        return;
    }
    auto* owned = new Bytes(std::move(*bytes));
    gsize size = owned->size();
    GBytes* data_bytes = g_bytes_new_with_free_func(
        owned->data(), size, [](gpointer p) { delete static_cast<Bytes*>(p); }, owned);
    GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(data_bytes));
    g_bytes_unref(data_bytes);
    GObjectPtr<WebKitURISchemeResponse> response(
        webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(size)));
    webkit_uri_scheme_response_set_status(response.get(), 200, "OK");
    std::string type(content_type_for(path));
    webkit_uri_scheme_response_set_content_type(response.get(), type.c_str());
    // The type also as a header, so the page's fetch sees it (streaming WebAssembly compiles need it).
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Content-Type", type.c_str());
    if (path.ends_with(".html")) {
        soup_message_headers_append(headers, "Content-Security-Policy",
                                    security_policy_header(app.context, path).c_str());
    }
    webkit_uri_scheme_response_set_http_headers(response.get(), headers); // takes ownership
    webkit_uri_scheme_request_finish_with_response(request, response.get());
}

} // namespace

void register_asset_scheme(App::Impl& app, WebKitWebContext* context) {
    std::string scheme(kAssetScheme);
    webkit_web_context_register_uri_scheme(context, scheme.c_str(), serve, &app, nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

} // namespace velmor::platform
