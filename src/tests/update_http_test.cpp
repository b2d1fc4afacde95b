// The updater over a local TLS server: the manifest request and its answers, the download's cap
// (a Content-Length over it fails before the body, a body without one is cut at it), the connect
// and no-data time-outs, the https-only rule, and the download's failure text.
#include "bridge_test_support.h"
#include "platform/update_http.h"
#include "platform/updater.h"

#include <sodium.h>
#include <thread>

namespace velmor::platform {
namespace {

using namespace std::chrono_literals;
using testing::TlsServer;

constexpr std::uint64_t kCap = 1024 * 1024;

// Runs the request on a thread of its own while this thread serves the test server.
template <class Call> auto off_thread(Call call) {
    std::optional<decltype(call())> result;
    std::thread worker([&] { result.emplace(call()); });
    EXPECT_TRUE(testing::spin_until([&] { return result.has_value(); }, 20s));
    worker.join();
    return std::move(*result);
}

HttpGetRequest request_for(const std::string& url, HttpLimits limits = {kCap}) {
    return {url, "application/octet-stream", limits, testing::dev_ca()};
}

void answer(SoupServerMessage* message, guint status, const std::string& body, bool chunked = false) {
    if (chunked) {
        soup_message_headers_set_encoding(soup_server_message_get_response_headers(message),
                                          SOUP_ENCODING_CHUNKED);
    }
    soup_server_message_set_status(message, status, nullptr);
    soup_message_body_append(soup_server_message_get_response_body(message), SOUP_MEMORY_COPY, body.data(),
                             body.size());
    if (chunked) {
        soup_message_body_complete(soup_server_message_get_response_body(message));
    }
}

struct Received {
    std::uint64_t bytes = 0;
    int chunks = 0;
    std::optional<std::uint64_t> total;
};

TEST(UpdateHttpTest, TheCapHoldsWithAndWithoutContentLength) {
    TlsServer server;
    const std::string big(kCap + 1, 'x');
    server.on("/with-length", [&](SoupServerMessage* message) { answer(message, 200, big); });
    server.on("/without-length", [&](SoupServerMessage* message) { answer(message, 200, big, true); });
    server.on("/fits",
              [&](SoupServerMessage* message) { answer(message, 200, std::string(kCap, 'y'), true); });

    Received early;
    auto refused = off_thread([&] {
        return https_get(request_for(server.url("/with-length")),
                         [&](std::size_t n, auto) { early.bytes += n; });
    });
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "the download is larger than 1 MiB");
    EXPECT_EQ(early.bytes, 0u) << "the body was read although its length was over the cap";

    Received cut;
    auto cut_off = off_thread([&] {
        return https_get(request_for(server.url("/without-length")), [&](std::size_t n, auto total) {
            cut.bytes += n;
            cut.total = total;
        });
    });
    ASSERT_FALSE(cut_off);
    EXPECT_EQ(cut_off.error(), "the download is larger than 1 MiB");
    EXPECT_LE(cut.bytes, kCap);

    Received whole;
    auto fits = off_thread([&] {
        return https_get(request_for(server.url("/fits")), [&](std::size_t n, auto total) {
            whole.bytes += n;
            whole.total = total;
        });
    });
    ASSERT_TRUE(fits) << fits.error();
    EXPECT_EQ(fits->body.size(), kCap);
    EXPECT_EQ(whole.bytes, kCap);
    EXPECT_EQ(whole.total, std::nullopt);
}

TEST(UpdateHttpTest, StallsEndByTimeOut) {
    TlsServer server;
    server.on("/silent", [](SoupServerMessage* message) { soup_server_message_pause(message); });
    server.on("/stops", [](SoupServerMessage* message) {
        soup_message_headers_set_encoding(soup_server_message_get_response_headers(message),
                                          SOUP_ENCODING_CHUNKED);
        soup_server_message_set_status(message, 200, nullptr);
        soup_message_body_append(soup_server_message_get_response_body(message), SOUP_MEMORY_COPY, "part", 4);
    });
    const HttpLimits quick{kCap, 2000ms, 300ms};
    for (const char* path : {"/silent", "/stops"}) {
        auto started = std::chrono::steady_clock::now();
        auto stalled = off_thread([&] { return https_get(request_for(server.url(path), quick)); });
        ASSERT_FALSE(stalled) << path;
        EXPECT_EQ(stalled.error(), "no data arrived for 300 ms") << path;
        EXPECT_LT(std::chrono::steady_clock::now() - started, 5s) << path;
    }

    testing::ConnectionCounter mute(true);
    auto connect = off_thread([&] {
        return https_get(
            request_for("https://127.0.0.1:" + std::to_string(mute.port()) + "/", {kCap, 300ms, 5s}));
    });
    ASSERT_FALSE(connect);
    EXPECT_EQ(connect.error(), "the connection timed out after 300 ms");
}

TEST(UpdateHttpTest, OnlyHttpsAndNoCredentialsLeave) {
    testing::ConnectionCounter counter;
    const std::string port = std::to_string(counter.port());
    for (const std::string& url : {"http://127.0.0.1:" + port + "/", "ftp://127.0.0.1:" + port + "/",
                                   "https://user:secret@127.0.0.1:" + port + "/", std::string("not a url")}) {
        auto refused = https_get(request_for(url));
        ASSERT_FALSE(refused) << url;
        EXPECT_EQ(refused.error().find("secret"), std::string::npos) << refused.error();
    }
    testing::spin_for(100ms);
    EXPECT_EQ(counter.connections(), 0) << "a refused URL was connected to";

    TlsServer server;
    std::map<std::string, std::string> headers;
    server.on("/headers", [&](SoupServerMessage* message) {
        SoupMessageHeadersIter iter;
        soup_message_headers_iter_init(&iter, soup_server_message_get_request_headers(message));
        const char* name = nullptr;
        const char* value = nullptr;
        while (soup_message_headers_iter_next(&iter, &name, &value)) {
            headers[g_ascii_strdown(name, -1)] = value;
        }
        answer(message, 200, "ok");
    });
    auto got = off_thread([&] { return https_get(request_for(server.url("/headers", "localhost"))); });
    ASSERT_TRUE(got) << got.error();
    EXPECT_EQ(headers["accept"], "application/octet-stream");
    EXPECT_FALSE(headers.contains("cookie"));
    EXPECT_FALSE(headers.contains("authorization"));
}

// A minisign key pair and signatures made here, for the updater's whole road.
struct Signer {
    std::array<std::uint8_t, crypto_sign_PUBLICKEYBYTES> pk{};
    std::array<std::uint8_t, crypto_sign_SECRETKEYBYTES> sk{};
    std::array<std::uint8_t, 8> key_id{1, 2, 3, 4, 5, 6, 7, 8};

    Signer() {
        EXPECT_GE(sodium_init(), 0);
        crypto_sign_keypair(pk.data(), sk.data());
    }
    static std::string b64(const std::string& bytes) {
        GCharPtr text(g_base64_encode(reinterpret_cast<const guchar*>(bytes.data()), bytes.size()));
        return text.get();
    }
    std::string public_key() const {
        std::string line =
            "Ed" + std::string(key_id.begin(), key_id.end()) + std::string(pk.begin(), pk.end());
        return b64("untrusted comment: test key\n" + b64(line) + "\n");
    }
    std::string sign(const std::string& content, const std::string& trusted) const {
        std::array<std::uint8_t, crypto_generichash_BYTES_MAX> hash{};
        crypto_generichash(hash.data(), hash.size(), reinterpret_cast<const std::uint8_t*>(content.data()),
                           content.size(), nullptr, 0);
        std::array<std::uint8_t, crypto_sign_BYTES> signature{};
        crypto_sign_detached(signature.data(), nullptr, hash.data(), hash.size(), sk.data());
        std::string global_message = std::string(signature.begin(), signature.end()) + trusted;
        std::array<std::uint8_t, crypto_sign_BYTES> global{};
        crypto_sign_detached(global.data(), nullptr,
                             reinterpret_cast<const std::uint8_t*>(global_message.data()),
                             global_message.size(), sk.data());
        std::string line = "ED" + std::string(key_id.begin(), key_id.end()) +
                           std::string(signature.begin(), signature.end());
        return b64("untrusted comment: sig\n" + b64(line) + "\ntrusted comment: " + trusted + "\n" +
                   b64(std::string(global.begin(), global.end())) + "\n");
    }
};

TEST(UpdaterTest, ManifestAnswersAndTheDownload) {
    TlsServer server;
    Signer signer;
    const std::string content = "the new program";
    const std::string signature = signer.sign(content, "version:0.1.14 file:velmor");
    std::string manifest;
    guint manifest_status = 200;
    std::string asked_path;
    std::string asked_accept;
    server.on("/v1/updates", [&](SoupServerMessage* message) {
        asked_path = g_uri_get_path(soup_server_message_get_uri(message));
        asked_accept =
            soup_message_headers_get_one(soup_server_message_get_request_headers(message), "Accept");
        answer(message, manifest_status, manifest_status == 204 ? "" : manifest);
    });
    server.on("/file", [&](SoupServerMessage* message) { answer(message, 200, content); });
    server.on("/missing", [&](SoupServerMessage* message) { answer(message, 404, "no"); });

    UpdaterSettings settings;
    settings.endpoints = {server.url("/v1/updates/{{target}}/{{arch}}/{{current_version}}", "localhost")};
    settings.public_key = signer.public_key();
    settings.variables = {"0.1.13", "linux", "x86_64", "unknown"};
    settings.extra_ca_pem = testing::dev_ca();
    auto built = make_updater(settings);
    ASSERT_TRUE(built) << built.error();
    Updater& updater = **built;

    auto offer = [&](const std::string& version) {
        manifest = R"({"version":")" + version + R"(","url":")" + server.url("/file", "localhost") +
                   R"(","signature":")" + signature + R"("})";
        return off_thread([&] { return updater.check(); });
    };
    auto newer = offer("0.1.14");
    ASSERT_TRUE(newer) << newer.error();
    ASSERT_TRUE(newer->has_value());
    EXPECT_EQ(asked_path, "/v1/updates/linux/x86_64/0.1.13");
    EXPECT_EQ(asked_accept, "application/json");
    for (const char* same_or_older : {"0.1.13", "0.1.12", "0.1.13-rc.1", "0.1.13+build.2"}) {
        auto none = offer(same_or_older);
        ASSERT_TRUE(none) << none.error();
        EXPECT_FALSE(none->has_value()) << same_or_older;
    }
    manifest_status = 204;
    EXPECT_EQ(off_thread([&] { return updater.check(); }), std::nullopt);
    manifest_status = 500;
    EXPECT_FALSE(off_thread([&] { return updater.check(); }));
    manifest_status = 200;
    manifest = "{\"version\":";
    EXPECT_FALSE(off_thread([&] { return updater.check(); }));

    UpdateRelease release = **newer;
    std::uint64_t seen = 0;
    auto bytes =
        off_thread([&] { return updater.download(release, [&](std::size_t n, auto) { seen += n; }); });
    ASSERT_TRUE(bytes) << bytes.error();
    EXPECT_EQ(std::string(bytes->begin(), bytes->end()), content);
    EXPECT_EQ(seen, content.size());

    release.url = server.url("/missing", "localhost");
    auto missing = off_thread([&] { return updater.download(release, {}); });
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), "Download request failed with status: 404 Not Found");
    release.url = server.url("/file", "localhost");
    release.signature = signer.sign(content + "!", "version:0.1.14 file:velmor");
    auto forged = off_thread([&] { return updater.download(release, {}); });
    ASSERT_FALSE(forged);
    EXPECT_EQ(forged.error(), "The signature verification failed");
}

} // namespace
} // namespace velmor::platform
