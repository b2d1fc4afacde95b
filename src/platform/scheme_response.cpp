/*
 * Wraps a byte buffer in a GBytes, then in a memory stream, then in a WebKit response that carries
 * status, type and headers. A refusal builds no response and ends the request with a GError
 * instead.
 */
#include "platform/scheme_response.h"

#include "platform/gobject_ptr.h"

namespace velmor::platform {

void finish_scheme_request(WebKitURISchemeRequest* request, Bytes bytes, const std::string& type,
                           const std::vector<std::pair<std::string, std::string>>& headers) {
    // The buffer moves to the heap because the stream can be read after this function has
    // returned. The free function below deletes it once the last GBytes reference is gone.
    auto* owned = new Bytes(std::move(bytes));
    gsize size = owned->size();
    GBytes* data = g_bytes_new_with_free_func(
        owned->data(), size, [](gpointer p) { delete static_cast<Bytes*>(p); }, owned);
    GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(data));
    // The stream holds its own reference, so the data now lives exactly as long as the stream
    // needs it.
    g_bytes_unref(data);
    GObjectPtr<WebKitURISchemeResponse> response(
        webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(size)));
    webkit_uri_scheme_response_set_status(response.get(), 200, "OK");
    webkit_uri_scheme_response_set_content_type(response.get(), type.c_str());
    SoupMessageHeaders* http_headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(http_headers, "Content-Type", type.c_str());
    for (const auto& [name, value] : headers) {
        soup_message_headers_append(http_headers, name.c_str(), value.c_str());
    }
    webkit_uri_scheme_response_set_http_headers(response.get(), http_headers); // takes ownership
    webkit_uri_scheme_request_finish_with_response(request, response.get());
}

void refuse_scheme_request(WebKitURISchemeRequest* request, const char* text) {
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, text);
    webkit_uri_scheme_request_finish_error(request, error);
    // WebKit does not take the error over, so it is released here.
    g_error_free(error);
}

} // namespace velmor::platform
