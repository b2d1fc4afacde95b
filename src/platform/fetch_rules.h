// What a browser's fetch keeps from the page (the fetch standard's lists): the methods it refuses,
// the request headers it drops and the response headers it never shows.
#pragma once

#include <string_view>

namespace velmor::platform {

// CONNECT, TRACE and TRACK, in any case.
bool is_forbidden_method(std::string_view method);

// A header the page may not set: the connection's own, cookies, Host, Origin and Referer, every
// "Proxy-" and "Sec-" name, and a method override naming a forbidden method.
bool is_forbidden_request_header(std::string_view name, std::string_view value);

// Set-Cookie and Set-Cookie2: the cookie jar takes them, the page never sees them.
bool is_forbidden_response_header(std::string_view name);

} // namespace velmor::platform
