// The byte path of the page–shell IPC. The message channel carries only JSON-like values, so a
// request body and a binary result larger than kInlineIpcBytes cross as the body of a request to
// the asset origin's "/.ipc-bytes/<token>" address instead. A token (128 random bits) is issued
// only for a request that the router admitted or for a result that a command gave; it is good for
// one use, by the webview and document it was issued to, and goes with that document.
#pragma once

#include "ipc.h"
#include "router.h"

#include <cstddef>
#include <deque>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace velmor::platform {

inline constexpr std::string_view kIpcBytesPath = "/.ipc-bytes/";
// The largest request body one call may carry (file chunks are 4 MiB).
inline constexpr std::size_t kMaxIpcBodyBytes = 64 * 1024 * 1024;
// Bodies and binary results up to this size ride in the message as Base64 text: below it, the byte
// path's extra request through the web process costs more than the text does.
inline constexpr std::size_t kInlineIpcBytes = 16 * 1024;

// The bytes of an inline body: padded standard Base64 of 1 to kInlineIpcBytes bytes, or none.
std::optional<Bytes> decode_inline_bytes(std::string_view text);
// Padded standard Base64 of an inline result.
std::string encode_inline_bytes(const Bytes& bytes);

class IpcBytes {
  public:
    struct Limits {
        std::size_t waiting_bodies = 64;             // requests waiting for their bodies
        std::size_t staged_bytes = 64 * 1024 * 1024; // results not yet fetched, all together
    };

    // Who may use a token: a webview (compared, never used) and its document.
    struct Owner {
        const void* webview = nullptr;
        DocumentId document = 0;
        bool operator==(const Owner&) const = default;
    };

    // A request that the router admitted and whose body of `size` bytes is still to come.
    struct WaitingBody {
        Owner owner;
        IpcRequest request;
        std::size_t size = 0;
    };

    IpcBytes() = default;
    explicit IpcBytes(Limits limits) : limits_(limits) {}

    // The token under which the request's body is to be sent; the oldest waiting request is
    // forgotten when too many wait.
    std::expected<std::string, std::string> await_body(Owner owner, IpcRequest request, std::size_t size);
    // The waiting request of the token, taken once, for its owner only.
    std::optional<WaitingBody> take_body(std::string_view token, const Owner& caller);

    // The token under which `data` is fetched once; the oldest results are forgotten when the
    // staged bytes would pass their bound.
    std::expected<std::string, std::string> stage(Owner owner, Bytes data);
    std::optional<Bytes> take_staged(std::string_view token, const Owner& caller);

    // Everything of a document that went.
    void drop_document(DocumentId document);

    std::size_t waiting_count() const { return bodies_.size(); }
    std::size_t staged_bytes() const { return staged_total_; }

  private:
    struct Staged {
        Owner owner;
        Bytes data;
    };

    void forget_oldest_body();
    void forget_oldest_staged();

    Limits limits_;
    std::unordered_map<std::string, WaitingBody> bodies_;
    std::deque<std::string> body_order_;
    std::unordered_map<std::string, Staged> staged_;
    std::deque<std::string> staged_order_;
    std::size_t staged_total_ = 0;
};

} // namespace velmor::platform
