/*
 * Answers WebKit's requests for the custom scheme: foreign origins are refused, the IPC byte path
 * gets its turn, and what remains is served from the embedded asset table. HTML answers also carry
 * the Content-Security-Policy header.
 */
#include "platform/app_impl.h"
#include "platform/asset_origin.h"
#include "platform/asset_table.h"
#include "platform/scheme_response.h"

namespace velmor::platform {

namespace {

void serve(WebKitURISchemeRequest* request, gpointer data) {
    auto& app = *static_cast<App::Impl*>(data);
    if (!is_asset_origin_url(webkit_uri_scheme_request_get_uri(request))) {
        refuse_scheme_request(request, "not an address of the application");
        return;
    }
    // Must run before the table lookup, which would answer the byte path with the fallback page.
    if (serve_ipc_bytes(app, request)) {
        return;
    }
    const AssetTable& table = app.context.assets;
    std::string path = resolve_request_path(table, webkit_uri_scheme_request_get_path(request));
    auto bytes = lookup(table, path);
    if (!bytes) {
        refuse_scheme_request(request, "damaged asset");
        return;
    }
    std::vector<std::pair<std::string, std::string>> headers;
    // Tests the resolved path, so "/chats/" served from "/chats/index.html" gets that page's
    // script hashes.
    if (path.ends_with(".html")) {
        headers.emplace_back("Content-Security-Policy", security_policy_header(app.context, path));
    }
    finish_scheme_request(request, std::move(*bytes), std::string(content_type_for(path)), headers);
}

} // namespace

void register_asset_scheme(App::Impl& app, WebKitWebContext* context) {
    std::string scheme(kAssetScheme);
    // WebKit keeps the bare pointer to app and no destroy callback is given, so app must outlive
    // the requests.
    webkit_web_context_register_uri_scheme(context, scheme.c_str(), serve, &app, nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

} // namespace velmor::platform
