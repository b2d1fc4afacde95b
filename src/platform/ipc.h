// The shell side of the page–shell IPC contract (docs/ipc.md): one call from a page and its answer.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace velmor::platform {

using Json = nlohmann::json;
// Keeps object keys in insertion order (Json sorts them), for records whose key order is promised.
using OrderedJson = nlohmann::ordered_json;
using Bytes = std::vector<std::uint8_t>;

// One document (a committed main-frame load) of a webview. Listeners, callback ids, sockets,
// fetches and resource ids a document opens belong to it and go when it goes.
using DocumentId = std::uint64_t;

// A URL scope of a grant: an allow list and a deny list of URL patterns ("https://*",
// "https://api.example.com/*", "mailto:*").
struct UrlScope {
    std::vector<std::string> allow;
    std::vector<std::string> deny;
};

// A request that the router has admitted (key, sender, permission lists) and hands on.
struct IpcCall {
    std::string command;          // as the page named it: "notify", "plugin:http|fetch"
    Json args;                    // the arguments object (an empty object when none were sent)
    Bytes body;                   // the optional binary body ("b" of the request)
    std::string window;           // label of the calling window
    DocumentId document = 0;      // the calling document
    const UrlScope* scope = nullptr; // the grant's scope, when the command has one
};

// The one answer to a call. Thread-safe: it may be moved to another thread and answered there;
// the answer reaches the page on the main thread. Only the first answer counts. A reply dropped
// unanswered rejects the call with "IPC call was dropped".
class Reply {
  public:
    struct Sink {
        virtual ~Sink() = default;
        virtual void resolve(Json value) = 0;
        // A sink that keeps no key order answers the sorted form.
        virtual void resolve_ordered(OrderedJson value) { resolve(Json(std::move(value))); }
        virtual void resolve_binary(Bytes data, bool done) = 0;
        virtual void reject(std::string text) = 0;
    };

    explicit Reply(std::shared_ptr<Sink> sink);
    Reply(Reply&&) noexcept = default;
    Reply& operator=(Reply&&) noexcept = default;
    Reply(const Reply&) = delete;
    Reply& operator=(const Reply&) = delete;
    ~Reply();

    void resolve(Json value);
    // Resolves with the object's keys in their insertion order.
    void resolve_ordered(OrderedJson value);
    // A binary result: the page receives {data: ArrayBuffer, done}.
    void resolve_binary(Bytes data, bool done);
    void reject(std::string text);
    bool answered() const { return sink_ == nullptr; }

  private:
    std::shared_ptr<Sink> sink_;
};

// Argument decoding with the framework's texts:
//   "invalid args `<arg>` for command `<cmd>`: <text>", where a missing key gives the text
//   "command <cmd> missing required key <arg>".
std::string invalid_args(const std::string& command, const std::string& arg, const std::string& text);
std::string missing_key(const std::string& command, const std::string& arg);

// Reads a required argument of type T (std::string, bool, std::uint32_t, std::uint64_t,
// std::int64_t, double, Json) by name.
template <class T> std::expected<T, std::string> required_arg(const IpcCall& call, const std::string& name);
// Reads an optional argument: absent or null gives std::nullopt.
template <class T>
std::expected<std::optional<T>, std::string> optional_arg(const IpcCall& call, const std::string& name);

// "url not allowed on the configured scope: <url>" unless the URL matches the call's scope.
std::expected<void, std::string> check_scope(const IpcCall& call, const std::string& url);

} // namespace velmor::platform
