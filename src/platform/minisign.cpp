/*
 * Turns minisign's Base64-wrapped text files into a key and a verdict. Both parsers decode the
 * outer Base64 to text, split it into lines and decode the Base64 lines inside; lengths are
 * checked before bytes are copied, so malformed input ends in an error, not a partial result.
 * Verification then compares key IDs, checks the signature over the bytes and last the one over
 * the trusted comment, which is returned only when all of this has passed.
 */
#include "platform/minisign.h"

#include <algorithm>
#include <optional>
#include <sodium.h>
#include <vector>

namespace velmor::platform {
namespace {

constexpr std::string_view kUntrustedPrefix = "untrusted comment: ";
constexpr std::string_view kTrustedPrefix = "trusted comment: ";

std::optional<std::vector<std::uint8_t>> decode_base64(std::string_view text) {
    // Room for the decoded bytes, rounded up: the 56 characters of a 42-byte key line get 56 / 4 *
    // 3 + 3 = 45 bytes, and the resize below cuts them to 42.
    std::vector<std::uint8_t> out(text.size() / 4 * 3 + 3);
    std::size_t length = 0;
    const char* end = nullptr;
    // Given an end pointer, libsodium can succeed after decoding only a first part, so that
    // pointer must also have reached the end of the text. No characters are ignored: a trailing
    // newline makes the decoding fail.
    if (sodium_base642bin(out.data(), out.size(), text.data(), text.size(), nullptr, &length, &end,
                          sodium_base64_VARIANT_ORIGINAL) != 0 ||
        end != text.data() + text.size()) {
        return std::nullopt;
    }
    out.resize(length);
    return out;
}

// The lines of a file, without a final empty line and without "\r" line ends.
std::vector<std::string_view> lines_of(std::string_view text) {
    // The views point into the caller's text, which must outlive them. An empty line in the middle
    // is kept, so a second newline at the end adds a line and fails the callers' line counts.
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        lines.push_back(line);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    }
    return lines;
}

std::optional<std::string> decode_file(std::string_view base64_file) {
    auto bytes = decode_base64(base64_file);
    if (!bytes) {
        return std::nullopt;
    }
    return std::string(bytes->begin(), bytes->end());
}

struct SignatureFile {
    std::array<std::uint8_t, 2> algorithm{};
    std::array<std::uint8_t, 8> key_id{};
    std::array<std::uint8_t, crypto_sign_BYTES> signature{};
    std::string trusted_comment;
    std::array<std::uint8_t, crypto_sign_BYTES> global_signature{};
};

std::optional<SignatureFile> parse_signature_file(std::string_view base64_file) {
    auto text = decode_file(base64_file);
    if (!text) {
        return std::nullopt;
    }
    auto lines = lines_of(*text);
    // The count is tested first, so that the indexing after it stays in range.
    if (lines.size() != 4 || !lines[0].starts_with(kUntrustedPrefix) ||
        !lines[2].starts_with(kTrustedPrefix)) {
        return std::nullopt;
    }
    auto signature = decode_base64(lines[1]);
    auto global = decode_base64(lines[3]);
    // Two algorithm bytes, 8 of key ID and 64 of signature: 74 in all. The fixed offsets of the
    // copies below rely on this.
    if (!signature || signature->size() != 2 + 8 + crypto_sign_BYTES || !global ||
        global->size() != crypto_sign_BYTES) {
        return std::nullopt;
    }
    SignatureFile file;
    std::copy_n(signature->begin(), 2, file.algorithm.begin());
    std::copy_n(signature->begin() + 2, 8, file.key_id.begin());
    std::copy_n(signature->begin() + 10, crypto_sign_BYTES, file.signature.begin());
    std::copy_n(global->begin(), crypto_sign_BYTES, file.global_signature.begin());
    // Copied, because the views die with the local text. The prefix is left out, as the global
    // signature is checked over the comment alone.
    file.trusted_comment = std::string(lines[2].substr(kTrustedPrefix.size()));
    return file;
}

// The signature's length is not passed on: libsodium reads crypto_sign_BYTES from the pointer, so
// callers must supply that many.
bool verify_detached(std::span<const std::uint8_t> signature, std::span<const std::uint8_t> message,
                     const MinisignPublicKey& key) {
    return crypto_sign_verify_detached(signature.data(), message.data(), message.size(), key.key.data()) == 0;
}

} // namespace

std::expected<MinisignPublicKey, std::string> parse_minisign_public_key(std::string_view base64_file) {
    const std::string bad = "the update public key is not a minisign public key";
    // A repeated call returns 1, not an error, so both public functions can make it.
    if (sodium_init() < 0) {
        return std::unexpected(std::string("libsodium could not be initialised"));
    }
    auto text = decode_file(base64_file);
    if (!text) {
        return std::unexpected(bad);
    }
    auto lines = lines_of(*text);
    if (lines.size() != 2 || !lines[0].starts_with(kUntrustedPrefix)) {
        return std::unexpected(bad);
    }
    auto key_line = decode_base64(lines[1]);
    if (!key_line || key_line->size() != 2 + 8 + crypto_sign_PUBLICKEYBYTES || (*key_line)[0] != 'E' ||
        (*key_line)[1] != 'd') {
        return std::unexpected(bad);
    }
    MinisignPublicKey key;
    std::copy_n(key_line->begin() + 2, 8, key.key_id.begin());
    std::copy_n(key_line->begin() + 10, crypto_sign_PUBLICKEYBYTES, key.key.begin());
    return key;
}

std::expected<std::string, std::string> verify_minisign(const MinisignPublicKey& key,
                                                        std::string_view base64_signature,
                                                        std::span<const std::uint8_t> bytes) {
    const auto failed = [] { return std::unexpected(std::string(kSignatureFailed)); };
    if (sodium_init() < 0) {
        return failed();
    }
    auto file = parse_signature_file(base64_signature);
    if (!file) {
        return failed();
    }
    // Compared before any signature check, so that a wrong key gets its own message instead of the
    // general failure.
    if (file->key_id != key.key_id) {
        return std::unexpected(std::string(kDifferentKey));
    }
    bool valid = false;
    // Any other algorithm leaves `valid` false and fails like a bad signature.
    if (file->algorithm[0] == 'E' && file->algorithm[1] == 'D') {
        std::array<std::uint8_t, crypto_generichash_BYTES_MAX> digest{};
        crypto_generichash(digest.data(), digest.size(), bytes.data(), bytes.size(), nullptr, 0);
        valid = verify_detached(file->signature, digest, key);
    } else if (file->algorithm[0] == 'E' && file->algorithm[1] == 'd') {
        valid = verify_detached(file->signature, bytes, key);
    }
    if (!valid) {
        return failed();
    }
    // The signature above does not cover the trusted comment. This message does: 64 signature
    // bytes, then the comment, so a comment of 11 bytes makes 75.
    std::vector<std::uint8_t> global_message(file->signature.begin(), file->signature.end());
    global_message.insert(global_message.end(), file->trusted_comment.begin(), file->trusted_comment.end());
    if (!verify_detached(file->global_signature, global_message, key)) {
        return failed();
    }
    return std::move(file->trusted_comment);
}

} // namespace velmor::platform
