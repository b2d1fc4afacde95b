/*
 * Finds embedded files by path, unpacks them and works out what goes with them: content type and
 * security policy. A request path is first resolved to a path in the table, and that result is
 * what lookup and the policy functions expect, because they match paths exactly. Nothing is
 * cached, so each lookup decodes the file again.
 */
#include "platform/asset_table.h"

#include <algorithm>
#include <brotli/decode.h>
#include <memory>

namespace velmor::platform {

namespace {

const AssetTable::File* find_file(const AssetTable& table, std::string_view path) {
    // Binary search, so table.files must be sorted by path in byte order; an entry out of order
    // may not be found.
    auto it =
        std::lower_bound(table.files.begin(), table.files.end(), path,
                         [](const AssetTable::File& file, std::string_view p) { return file.path < p; });
    return it != table.files.end() && it->path == path ? &*it : nullptr;
}

std::optional<Bytes> brotli_decode(std::span<const std::uint8_t> stored) {
    std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)> decoder(
        BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), BrotliDecoderDestroyInstance);
    if (!decoder) {
        return std::nullopt;
    }
    // The guess is four times the packed size but at least 4096 bytes: 2000 packed bytes start
    // with 8000, 100 with 4096. The minimum also keeps the doubling below from being stuck at
    // zero.
    Bytes out(std::max<std::size_t>(stored.size() * 4, 4096));
    std::size_t available_in = stored.size();
    const std::uint8_t* next_in = stored.data();
    std::size_t written = 0;
    for (;;) {
        // Worked out anew on each pass, since the resize below may move the buffer. The decoder
        // itself keeps its place in the input through available_in and next_in.
        std::size_t available_out = out.size() - written;
        std::uint8_t* next_out = out.data() + written;
        auto result = BrotliDecoderDecompressStream(decoder.get(), &available_in, &next_in, &available_out,
                                                    &next_out, nullptr);
        written = out.size() - available_out;
        if (result == BROTLI_DECODER_RESULT_SUCCESS) {
            out.resize(written);
            return out;
        }
        if (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) {
            out.resize(out.size() * 2);
            continue;
        }
        // The whole input was given at the start, so a request for more input means that the
        // stream ends too early.
        return std::nullopt; // damaged stream or truncated input
    }
}

} // namespace

bool has_asset(const AssetTable& table, std::string_view path) {
    return find_file(table, path) != nullptr;
}

std::optional<Bytes> lookup(const AssetTable& table, std::string_view path) {
    const auto* file = find_file(table, path);
    if (file == nullptr) {
        return std::nullopt;
    }
    return brotli_decode(file->brotli);
}

std::vector<std::string> policy_hashes(const AssetTable& table, std::string_view path) {
    std::vector<std::string> hashes(table.shared_script_hashes.begin(), table.shared_script_hashes.end());
    // Goes through the whole list, so several entries for one page all add their hashes.
    for (const auto& page : table.page_script_hashes) {
        if (page.path == path) {
            hashes.insert(hashes.end(), page.hashes.begin(), page.hashes.end());
        }
    }
    return hashes;
}

std::string resolve_request_path(const AssetTable& table, std::string_view request_path) {
    // Example: "/chats/?tab=1" loses its query, then one slash at each end, which leaves "chats".
    // The candidates are then "/chats", "/chats.html" and "/chats/index.html", and the first one
    // in the table wins.
    std::string_view path = request_path.substr(0, request_path.find_first_of("?#"));
    if (!path.empty() && path.back() == '/') {
        path.remove_suffix(1);
    }
    // Needs its own empty check, as "/" has already become empty above; it ends up as
    // "index.html".
    if (!path.empty() && path.front() == '/') {
        path.remove_prefix(1);
    }
    std::string base = path.empty() ? std::string("index.html") : std::string(path);
    for (std::string candidate : {"/" + base, "/" + base + ".html", "/" + base + "/index.html"}) {
        if (has_asset(table, candidate)) {
            return candidate;
        }
    }
    // Returned without a look at the table, so a caller must still handle a failed lookup.
    return "/index.html";
}

std::string_view content_type_for(std::string_view path) {
    static constexpr std::pair<std::string_view, std::string_view> kTypes[] = {
        {".html", "text/html"},
        {".js", "text/javascript"},
        {".mjs", "text/javascript"},
        {".css", "text/css"},
        {".json", "application/json"},
        {".map", "application/json"},
        {".webmanifest", "application/manifest+json"},
        {".wasm", "application/wasm"},
        {".woff2", "font/woff2"},
        {".woff", "font/woff"},
        {".ttf", "font/ttf"},
        {".svg", "image/svg+xml"},
        {".png", "image/png"},
        {".jpg", "image/jpeg"},
        {".jpeg", "image/jpeg"},
        {".webp", "image/webp"},
        {".gif", "image/gif"},
        {".ico", "image/x-icon"},
        {".txt", "text/plain"},
    };
    // The match is case-sensitive, so "a.PNG" gets the octet-stream type. No suffix in the list is
    // the ending of another, so their order does not matter.
    for (const auto& [suffix, type] : kTypes) {
        if (path.ends_with(suffix)) {
            return type;
        }
    }
    return "application/octet-stream";
}

std::string security_policy_header(const RunContext& context, std::string_view page_path) {
    std::string header;
    for (const auto& [directive, value] : context.security_policy) {
        if (!header.empty()) {
            header += "; ";
        }
        header += directive + " " + value;
        // Hashes go to the directive with exactly this name; a policy without it carries none.
        // With default-src 'self', script-src 'self' and one hash H the result is "default-src
        // 'self'; script-src 'self' H".
        if (directive == "script-src") {
            for (const auto& hash : policy_hashes(context.assets, page_path)) {
                header += " " + hash;
            }
        }
    }
    return header;
}

} // namespace velmor::platform
