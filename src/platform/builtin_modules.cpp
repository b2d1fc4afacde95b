/*
 * Implements the built-in command modules that pages call for application facts, events, resources
 * and windows. Each handle method checks the command name, reads its arguments from the call and
 * answers through the reply. Its return value says whether the command was taken, not whether it
 * worked: a rejected call still returns true, and false means that no reply was given. Events and
 * resources are tied to the calling document, while window commands use the calling window unless
 * a label is given.
 */
#include "platform/builtin_modules.h"

#include "platform/update_install.h"
#include "platform/window.h"

#include <webkit2/webkit2.h>

namespace velmor::platform {

namespace {

// The platform layer's own version, answered by the app module's framework-version getter.
constexpr std::string_view kPlatformVersion = "1.0.0";

// Event names: letters, digits, "-", "/", ":" and "_".
bool valid_event_name(const std::string& name) {
    if (name.empty()) {
        return false;
    }
    // The ranges are plain ASCII: "chat:new/1" passes, while "a.b", "a b" and names with accented
    // letters fail.
    for (char c : name) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                  c == '/' || c == ':' || c == '_';
        if (!ok) {
            return false;
        }
    }
    return true;
}

std::expected<std::string, std::string> event_arg(const IpcCall& call) {
    auto event = required_arg<std::string>(call, "event");
    // A missing or mistyped argument skips this check and keeps the error from required_arg.
    if (event && !valid_event_name(*event)) {
        return std::unexpected(
            invalid_args(call.command, "event",
                         "Event name must include only alphanumeric characters, `-`, `/`, `:` "
                         "and `_`."));
    }
    return event;
}

// emit_to's target: {kind: "Any"} or {kind: <any other>, label}; a bare string is a label.
std::expected<std::optional<std::string>, std::string> target_label(const IpcCall& call) {
    // The result has three cases: an error, a label, or an empty optional that stands for no label
    // at all. {"kind": "Any", "label": "main"} gives the empty optional, since the kind is tested
    // first.
    auto target = required_arg<Json>(call, "target");
    if (!target) {
        return std::unexpected(target.error());
    }
    if (target->is_string()) {
        return std::optional<std::string>(target->get<std::string>());
    }
    if (!target->is_object()) {
        return std::unexpected(invalid_args(call.command, "target", "unknown event target"));
    }
    const auto kind = target->find("kind");
    if (kind != target->end() && kind->is_string() && kind->get<std::string>() == "Any") {
        return std::optional<std::string>{};
    }
    const auto label = target->find("label");
    // A missing kind is accepted, so {"label": "main"} gives "main", but {"kind": 3, "label":
    // "main"} is an error. The end tests come first because an end iterator must not be
    // dereferenced.
    if ((kind == target->end() || kind->is_string()) && label != target->end() && label->is_string()) {
        return std::optional<std::string>(label->get<std::string>());
    }
    return std::unexpected(invalid_args(call.command, "target", "unknown event target"));
}

Json size_json(Size size) {
    return Json{{"width", size.width}, {"height", size.height}};
}

} // namespace

bool AppModule::handle(const std::string& command, IpcCall& call, Reply& reply) {
    (void)call;
    if (command == "version") {
        reply.resolve(context_.version);
    } else if (command == "name") {
        reply.resolve(context_.package_info.name);
    } else if (command == "identifier") {
        reply.resolve(context_.identifier);
    } else if (command == "platform_version") {
        reply.resolve(std::string(kPlatformVersion));
    } else if (command == "bundle_type") {
        const std::string type = current_bundle_type(context_.bundle_type);
        // Pages get null rather than the word when the bundle type is not known.
        reply.resolve(type == "unknown" ? Json(nullptr) : Json(type));
    } else if (command == "supports_multiple_windows") {
        reply.resolve(true);
    } else {
        return false;
    }
    return true;
}

bool EventModule::handle(const std::string& command, IpcCall& call, Reply& reply) {
    if (command == "listen") {
        auto event = event_arg(call);
        auto handler = required_arg<std::uint32_t>(call, "handler");
        // Both arguments are read before either is checked; when both are bad, the event's error
        // is the one reported.
        if (!event || !handler) {
            reply.reject(!event ? event.error() : handler.error());
            return true;
        }
        // The listener is registered under the calling document, and unlisten passes the same
        // document along with the id.
        reply.resolve(bus_.listen_page(call.document, *event, call.window, *handler));
    } else if (command == "unlisten") {
        auto event = event_arg(call);
        auto id = required_arg<std::uint32_t>(call, "eventId");
        if (!event || !id) {
            reply.reject(!event ? event.error() : id.error());
            return true;
        }
        bus_.unlisten_page(call.document, *id);
        // Resolves whether or not the id belonged to a listener, as nothing from the call above is
        // checked.
        reply.resolve(nullptr);
    } else if (command == "emit" || command == "emit_to") {
        // Stays empty for emit and for the target "Any", so both reach the bus with a null label.
        std::optional<std::string> label;
        if (command == "emit_to") {
            auto target = target_label(call);
            if (!target) {
                reply.reject(target.error());
                return true;
            }
            label = *target;
        }
        auto event = event_arg(call);
        auto payload = optional_arg<Json>(call, "payload");
        if (!event || !payload) {
            reply.reject(!event ? event.error() : payload.error());
            return true;
        }
        // A payload left out is sent as JSON null. The label is passed as a pointer to the local
        // variable, which lives until this call returns.
        bus_.emit_from_page(*event, payload->value_or(nullptr), label ? &*label : nullptr);
        reply.resolve(nullptr);
    } else {
        return false;
    }
    return true;
}

bool ResourcesModule::handle(const std::string& command, IpcCall& call, Reply& reply) {
    if (command != "close") {
        return false;
    }
    auto rid = required_arg<std::uint32_t>(call, "rid");
    if (!rid) {
        reply.reject(rid.error());
    } else if (!table_.close(*rid, call.document)) {
        reply.reject("resource id " + std::to_string(*rid) + " is invalid");
    } else {
        reply.resolve(nullptr);
    }
    return true;
}

bool WindowModule::handle(const std::string& command, IpcCall& call, Reply& reply) {
    // Fetched anew for each call, so windows opened or closed since the last one are taken into
    // account.
    auto windows = windows_();
    // Answered before module_ is looked at, so both commands work in either module and give the
    // same window labels.
    if (command == "get_all_windows" || command == "get_all_webviews") {
        Json labels = Json::array();
        for (Window* window : windows) {
            labels.push_back(window->label());
        }
        reply.resolve(std::move(labels));
        return true;
    }

    using Query = Json (*)(Window&);
    // Built once and shared by all calls. The lambdas capture nothing, which is what lets them
    // convert to plain function pointers.
    static const std::map<std::string, Query, std::less<>> kWindowQueries = {
        {"is_visible", [](Window& w) { return Json(w.is_visible()); }},
        {"is_minimized", [](Window& w) { return Json(w.is_minimized()); }},
        {"is_maximized", [](Window& w) { return Json(w.is_maximized()); }},
        {"is_focused", [](Window& w) { return Json(w.is_focused()); }},
        {"is_fullscreen", [](Window& w) { return Json(w.is_fullscreen()); }},
        {"is_resizable", [](Window& w) { return Json(w.is_resizable()); }},
        {"is_decorated", [](Window& w) { return Json(w.is_decorated()); }},
        {"title", [](Window& w) { return Json(w.title()); }},
        {"inner_size", [](Window& w) { return size_json(w.inner_size()); }},
        {"outer_size", [](Window& w) { return size_json(w.outer_size()); }},
        {"scale_factor", [](Window& w) { return Json(w.scale_factor()); }},
    };
    static const std::map<std::string, Query, std::less<>> kWebviewQueries = {
        {"webview_size", [](Window& w) { return size_json(w.inner_size()); }},
    };
    // Any module name other than "window" gets the webview table, so "title" is not taken there.
    const auto& queries = module_ == "window" ? kWindowQueries : kWebviewQueries;
    auto query = queries.find(command);
    bool toggle_devtools = module_ == "webview" && command == "internal_toggle_devtools";
    // Unknown commands leave here, before the label is read, so a bad label cannot turn a command
    // of another module into a rejection.
    if (query == queries.end() && !toggle_devtools) {
        return false;
    }

    auto label = optional_arg<std::string>(call, "label");
    if (!label) {
        reply.reject(label.error());
        return true;
    }
    // Without a label the command applies to the window the call came from.
    std::string wanted = label->value_or(call.window);
    Window* window = nullptr;
    for (Window* candidate : windows) {
        if (candidate->label() == wanted) {
            window = candidate;
        }
    }
    if (window == nullptr) {
        reply.reject("window not found");
        return true;
    }
    if (toggle_devtools) {
        // With developer tools off the command still resolves with null, so the page sees no
        // difference in the reply.
        if (developer_tools_) {
            WebKitWebInspector* inspector = webkit_web_view_get_inspector(window->webview());
            if (webkit_web_inspector_is_attached(inspector)) {
                webkit_web_inspector_close(inspector);
            } else {
                webkit_web_inspector_show(inspector);
            }
        }
        reply.resolve(nullptr);
        return true;
    }
    // The iterator is valid here: the toggle command, the one that may get past the check above
    // without a table entry, has already returned.
    reply.resolve(query->second(*window));
    return true;
}

} // namespace velmor::platform
