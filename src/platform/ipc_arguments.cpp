#include "platform/ipc_arguments.h"

namespace velmor::platform {

std::expected<Json, std::string> parse_arguments(const std::string& command, std::string_view text) {
    if (text.empty()) {
        return Json::object();
    }
    // The parser keeps its own stack; the bound keeps every later copy, dump and walk of the
    // arguments shallow. Nothing deeper than the bound is kept while parsing.
    std::string member;
    bool too_deep = false;
    auto watch = [&](int depth, Json::parse_event_t event, Json& parsed) {
        if (event == Json::parse_event_t::key && depth == 1) {
            member = parsed.get<std::string>();
        }
        if ((event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start) &&
            depth >= kMaxArgumentDepth) {
            too_deep = true;
        }
        return !too_deep;
    };
    // The parser takes a NUL for the end of its input; no JSON text holds one unescaped.
    const bool whole = text.find('\0') == std::string_view::npos;
    Json args = whole ? Json::parse(text.begin(), text.end(), watch, false) : Json(Json::value_t::discarded);
    if (too_deep && !member.empty()) {
        return std::unexpected(invalid_args(
            command, member, "nested deeper than " + std::to_string(kMaxArgumentDepth) + " levels"));
    }
    if (too_deep || args.is_discarded() || !args.is_object()) {
        return std::unexpected(
            invalid_args(command, "args", "the arguments are not the JSON text of an object"));
    }
    return args;
}

} // namespace velmor::platform
