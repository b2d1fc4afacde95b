#include "platform/ipc_arguments.h"

#include "platform/gobject_ptr.h"

#include <glib.h>

namespace velmor::platform {

namespace {

bool is_base64_char(char c) {
    return g_ascii_isalnum(c) || c == '+' || c == '/';
}

// Standard Base64 with its padding: whole groups of four, "=" only to end the last one.
bool is_padded_base64(std::string_view text) {
    if (text.size() % 4 != 0) {
        return false;
    }
    std::size_t data = text.size();
    for (int pad = 0; pad < 2 && data > 0 && text[data - 1] == '='; ++pad) {
        --data;
    }
    for (std::size_t i = 0; i < data; ++i) {
        if (!is_base64_char(text[i])) {
            return false;
        }
    }
    return true;
}

} // namespace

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

std::expected<Bytes, std::string> decode_body(const std::string& command, std::string_view base64) {
    if (base64.empty()) {
        return Bytes{};
    }
    if (!is_padded_base64(base64)) {
        return std::unexpected(invalid_args(command, "b", "the body is not Base64 text"));
    }
    gsize length = 0;
    const std::string text(base64);
    const std::unique_ptr<guchar, GFree> data(g_base64_decode(text.c_str(), &length));
    return Bytes(data.get(), data.get() + length);
}

} // namespace velmor::platform
