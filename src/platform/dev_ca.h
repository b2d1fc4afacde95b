// The development certificate authority that development and test builds trust besides the
// system's; a release build has none.
#pragma once

#include <optional>
#include <string>

typedef struct _WebKitWebContext WebKitWebContext;

namespace velmor::platform {

std::optional<std::string> dev_ca_pem();

// Development and test builds: the webview accepts the development server certificate from the
// service's web host, whose emoji images it loads itself. A release build trusts nothing more.
void trust_dev_web_host(WebKitWebContext* context);

} // namespace velmor::platform
