/*
 * Delivers at most one answer per call and turns the call's JSON arguments into typed values or
 * error texts. The answering methods of Reply take the sink out before using it, so a later answer
 * and the destructor find nothing left to do. required_arg and optional_arg look a name up with
 * find_arg, pass the value to the decode specialisation for the wanted type and wrap a failure
 * with invalid_args.
 */
#include "platform/ipc.h"

#include "platform/url_pattern.h"

#include <limits>

namespace velmor::platform {

Reply::Reply(std::shared_ptr<Sink> sink) : sink_(std::move(sink)) {}

// A moved-from reply has a null sink, so passing a reply along rejects nothing; only the last
// holder can drop the call.
Reply::~Reply() {
    if (sink_) {
        sink_->reject("IPC call was dropped");
    }
}

void Reply::resolve(Json value) {
    // sink_ is cleared before the sink runs, so code reached from the sink already sees this reply
    // as answered.
    if (auto sink = std::exchange(sink_, nullptr)) {
        sink->resolve(std::move(value));
    }
}

void Reply::resolve_ordered(OrderedJson value) {
    if (auto sink = std::exchange(sink_, nullptr)) {
        sink->resolve_ordered(std::move(value));
    }
}

void Reply::resolve_binary(Bytes data, bool done) {
    if (auto sink = std::exchange(sink_, nullptr)) {
        sink->resolve_binary(std::move(data), done);
    }
}

void Reply::reject(std::string text) {
    if (auto sink = std::exchange(sink_, nullptr)) {
        sink->reject(std::move(text));
    }
}

std::string invalid_args(const std::string& command, const std::string& arg, const std::string& text) {
    return "invalid args `" + arg + "` for command `" + command + "`: " + text;
}

std::string missing_key(const std::string& command, const std::string& arg) {
    return invalid_args(command, arg, "command " + command + " missing required key " + arg);
}

namespace {

// A number given where text is wanted reads "invalid type: number, expected a string".
std::string type_error(const Json& value, const char* expected) {
    return "invalid type: " + std::string(value.type_name()) + ", expected " + expected;
}

template <class T> std::expected<T, std::string> decode(const Json& value);

template <> std::expected<std::string, std::string> decode(const Json& value) {
    if (!value.is_string()) {
        return std::unexpected(type_error(value, "a string"));
    }
    return value.get<std::string>();
}

template <> std::expected<bool, std::string> decode(const Json& value) {
    if (!value.is_boolean()) {
        return std::unexpected(type_error(value, "a boolean"));
    }
    return value.get<bool>();
}

// Unsigned has to be asked first: is_number_integer is true for unsigned values too, and reading
// 2^63 as int64 would make it negative. A number with a fraction part, even 5.0, is neither kind
// and gets the type error.
template <class Int> std::expected<Int, std::string> decode_integer(const Json& value, const char* expected) {
    if (value.is_number_unsigned()) {
        auto n = value.get<std::uint64_t>();
        // For u32, 4294967295 passes and 4294967296 is refused rather than wrapped.
        if (n <= static_cast<std::uint64_t>(std::numeric_limits<Int>::max())) {
            return static_cast<Int>(n);
        }
        return std::unexpected("invalid value: integer `" + std::to_string(n) + "`, expected " + expected);
    }
    if (value.is_number_integer()) {
        auto n = value.get<std::int64_t>();
        // For an unsigned Int the minimum is 0, so -1 fails here. For i64, n < 0 must come before
        // the cast, which would turn -1 into 2^64-1 and fail the upper bound.
        if (n >= static_cast<std::int64_t>(std::numeric_limits<Int>::min()) &&
            (n < 0 ||
             static_cast<std::uint64_t>(n) <= static_cast<std::uint64_t>(std::numeric_limits<Int>::max()))) {
            return static_cast<Int>(n);
        }
        return std::unexpected("invalid value: integer `" + std::to_string(n) + "`, expected " + expected);
    }
    return std::unexpected(type_error(value, expected));
}

template <> std::expected<std::uint32_t, std::string> decode(const Json& value) {
    return decode_integer<std::uint32_t>(value, "u32");
}

template <> std::expected<std::uint64_t, std::string> decode(const Json& value) {
    return decode_integer<std::uint64_t>(value, "u64");
}

template <> std::expected<std::int64_t, std::string> decode(const Json& value) {
    return decode_integer<std::int64_t>(value, "i64");
}

// Integers are accepted as well and converted; beyond 2^53 they may be rounded.
template <> std::expected<double, std::string> decode(const Json& value) {
    if (!value.is_number()) {
        return std::unexpected(type_error(value, "f64"));
    }
    return value.get<double>();
}

// Any value passes unchanged, so required_arg<Json> accepts an explicit null.
template <> std::expected<Json, std::string> decode(const Json& value) {
    return value;
}

// The pointer leads into call.args and holds only while the call lives and its arguments stay
// unchanged.
const Json* find_arg(const IpcCall& call, const std::string& name) {
    if (!call.args.is_object()) {
        return nullptr;
    }
    auto it = call.args.find(name);
    return it == call.args.end() ? nullptr : &*it;
}

} // namespace

template <class T> std::expected<T, std::string> required_arg(const IpcCall& call, const std::string& name) {
    const Json* value = find_arg(call, name);
    // Only an absent key counts as missing. An explicit null goes on to decode, so a string
    // argument then reports "invalid type: null, expected a string".
    if (value == nullptr) {
        return std::unexpected(missing_key(call.command, name));
    }
    auto decoded = decode<T>(*value);
    if (!decoded) {
        return std::unexpected(invalid_args(call.command, name, decoded.error()));
    }
    return decoded;
}

template <class T>
std::expected<std::optional<T>, std::string> optional_arg(const IpcCall& call, const std::string& name) {
    const Json* value = find_arg(call, name);
    // Null is caught before decoding, so optional_arg<Json> gives nullopt for it and not a null
    // Json.
    if (value == nullptr || value->is_null()) {
        return std::optional<T>{};
    }
    auto decoded = decode<T>(*value);
    if (!decoded) {
        return std::unexpected(invalid_args(call.command, name, decoded.error()));
    }
    return std::optional<T>{std::move(*decoded)};
}

// The template bodies are visible only in this source, so each type used elsewhere must be
// instantiated here. A new type needs a decode specialisation and a line below, or its callers
// fail to link.
#define VELMOR_ARG_TYPE(T)                                                                                   \
    template std::expected<T, std::string> required_arg<T>(const IpcCall&, const std::string&);              \
    template std::expected<std::optional<T>, std::string> optional_arg<T>(const IpcCall&, const std::string&);
VELMOR_ARG_TYPE(std::string)
VELMOR_ARG_TYPE(bool)
VELMOR_ARG_TYPE(std::uint32_t)
VELMOR_ARG_TYPE(std::uint64_t)
VELMOR_ARG_TYPE(std::int64_t)
VELMOR_ARG_TYPE(double)
VELMOR_ARG_TYPE(Json)
#undef VELMOR_ARG_TYPE

std::expected<void, std::string> check_scope(const IpcCall& call, const std::string& url) {
    // A call without a scope is refused for every URL; a null scope does not mean unrestricted.
    if (call.scope != nullptr && url_in_scope(*call.scope, url)) {
        return {};
    }
    return std::unexpected("url not allowed on the configured scope: " + url);
}

} // namespace velmor::platform
