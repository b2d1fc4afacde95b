/*
 * Keeps requests waiting for their bodies and results waiting to be fetched, under random one-use
 * tokens, and converts small bodies to and from Base64. Each store pairs a map, which decides what
 * exists, with a deque of tokens in order of issue, which decides what is forgotten first. Taking
 * an entry erases it from the map only, so the deque may name tokens already gone until they are
 * pruned. staged_total_ must follow every change to staged_.
 */
#include "platform/ipc_bytes.h"

#include <cerrno>
#include <glib.h>
#include <sodium.h>
#include <sys/random.h>

namespace velmor::platform {

namespace {

std::expected<std::string, std::string> new_token() {
    std::uint8_t raw[16];
    std::size_t filled = 0;
    // getrandom may be interrupted or return fewer bytes than asked, so the loop carries on from
    // what is filled. The 16 bytes become 32 hex digits.
    while (filled < sizeof raw) {
        ssize_t got = getrandom(raw + filled, sizeof raw - filled, 0);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return std::unexpected(std::string("the OS random source failed: ") + g_strerror(errno));
        }
        filled += std::size_t(got);
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string token;
    for (std::uint8_t byte : raw) {
        token.push_back(kHex[byte >> 4]);
        token.push_back(kHex[byte & 0xf]);
    }
    return token;
}

// Takes the entry of the token when the caller owns it; a caller that does not own it leaves it.
template <class Entry>
std::optional<Entry> take_owned(std::unordered_map<std::string, Entry>& entries, std::string_view token,
                                const IpcBytes::Owner& caller) {
    auto found = entries.find(std::string(token));
    // An unknown token and one of another owner give the same empty result, so the caller cannot
    // tell them apart.
    if (found == entries.end() || !(found->second.owner == caller)) {
        return std::nullopt;
    }
    Entry entry = std::move(found->second);
    entries.erase(found);
    return entry;
}

// Drops the tokens at the front of the order that were taken already (results are mostly taken in
// the order they were made).
template <class Entry>
void prune_front(const std::unordered_map<std::string, Entry>& entries, std::deque<std::string>& order) {
    // With order A, B, C and B taken, nothing is popped yet; once A is taken, A and B go together.
    while (!order.empty() && !entries.contains(order.front())) {
        order.pop_front();
    }
}

} // namespace

std::optional<Bytes> decode_inline_bytes(std::string_view text) {
    // Bounds the text before anything is allocated. Padding can make the estimate up to two bytes
    // too high: 16384 bytes need 5462 groups of four, which count as 16386, hence the + 2.
    if (text.empty() || text.size() % 4 != 0 || text.size() / 4 * 3 > kInlineIpcBytes + 2) {
        return std::nullopt;
    }
    Bytes bytes(text.size() / 4 * 3);
    std::size_t length = 0;
    const char* end = nullptr;
    // Given an end pointer, libsodium reports where it stopped instead of failing on trailing
    // text, so the end is compared here. The exact length is checked too, since 16385 bytes pass
    // the estimate above.
    if (sodium_base642bin(bytes.data(), bytes.size(), text.data(), text.size(), nullptr, &length, &end,
                          sodium_base64_VARIANT_ORIGINAL) != 0 ||
        end != text.data() + text.size() || length == 0 || length > kInlineIpcBytes) {
        return std::nullopt;
    }
    bytes.resize(length);
    return bytes;
}

std::string encode_inline_bytes(const Bytes& bytes) {
    std::string text(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(text.data(), text.size(), bytes.data(), bytes.size(), sodium_base64_VARIANT_ORIGINAL);
    text.pop_back(); // the terminating NUL
    return text;
}

void IpcBytes::forget_oldest_body() {
    prune_front(bodies_, body_order_);
    if (!body_order_.empty()) {
        bodies_.erase(body_order_.front());
        body_order_.pop_front();
    }
}

void IpcBytes::forget_oldest_staged() {
    // After pruning, the front token is sure to be in the map, so the find below cannot miss.
    prune_front(staged_, staged_order_);
    if (!staged_order_.empty()) {
        auto found = staged_.find(staged_order_.front());
        staged_total_ -= found->second.data.size();
        staged_.erase(found);
        staged_order_.pop_front();
    }
}

std::expected<std::string, std::string> IpcBytes::await_body(Owner owner, IpcRequest request,
                                                             std::size_t size) {
    // The token comes first, so a failing random source costs no waiting request its place.
    auto token = new_token();
    if (!token) {
        return token;
    }
    while (!bodies_.empty() && bodies_.size() >= limits_.waiting_bodies) {
        forget_oldest_body();
    }
    bodies_.emplace(*token, WaitingBody{owner, std::move(request), size});
    body_order_.push_back(*token);
    return token;
}

std::optional<IpcBytes::WaitingBody> IpcBytes::take_body(std::string_view token, const Owner& caller) {
    auto entry = take_owned(bodies_, token, caller);
    prune_front(bodies_, body_order_);
    return entry;
}

std::expected<std::string, std::string> IpcBytes::stage(Owner owner, Bytes data) {
    auto token = new_token();
    if (!token) {
        return token;
    }
    // With a bound of 100, 60 and 30 staged and 50 arriving, dropping the 60 leaves 80 and the
    // loop ends. A result above the bound by itself is still kept, alone, once the store is empty.
    while (!staged_.empty() && staged_total_ + data.size() > limits_.staged_bytes) {
        forget_oldest_staged();
    }
    // The size is added before the move below empties data.
    staged_total_ += data.size();
    staged_.emplace(*token, Staged{owner, std::move(data)});
    staged_order_.push_back(*token);
    return token;
}

std::optional<Bytes> IpcBytes::take_staged(std::string_view token, const Owner& caller) {
    auto entry = take_owned(staged_, token, caller);
    if (!entry) {
        return std::nullopt;
    }
    staged_total_ -= entry->data.size();
    prune_front(staged_, staged_order_);
    return std::move(entry->data);
}

// Matches on the document alone, whatever the webview. The maps are cleared first because the
// order lists are then filtered by what the maps still hold.
void IpcBytes::drop_document(DocumentId document) {
    std::erase_if(bodies_, [&](const auto& entry) { return entry.second.owner.document == document; });
    for (auto it = staged_.begin(); it != staged_.end();) {
        if (it->second.owner.document == document) {
            staged_total_ -= it->second.data.size();
            it = staged_.erase(it);
        } else {
            ++it;
        }
    }
    std::erase_if(body_order_, [&](const std::string& token) { return !bodies_.contains(token); });
    std::erase_if(staged_order_, [&](const std::string& token) { return !staged_.contains(token); });
}

} // namespace velmor::platform
