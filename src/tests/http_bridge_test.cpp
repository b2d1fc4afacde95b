// The HTTP bridge against a local TLS server that only the development CA vouches for.
#include "bridge_test_support.h"
#include "platform/dev_ca.h"
#include "platform/http_bridge.h"
#include "platform/resources.h"

#include <filesystem>
#include <set>
#include <sys/stat.h>

namespace velmor::platform {
namespace {

using namespace testing;
using namespace std::chrono_literals;

Bytes pattern(std::size_t size) {
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<std::uint8_t>((i * 31 + i / 251) & 0xff);
    return bytes;
}

std::string sha256(const std::uint8_t* data, std::size_t size) {
    gchar* hex = g_compute_checksum_for_data(G_CHECKSUM_SHA256, data, size);
    std::string out(hex);
    g_free(hex);
    return out;
}

class HttpBridgeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() / ("velmor-http-" + std::to_string(getpid()));
        std::filesystem::remove_all(dir);
        bridge = std::make_unique<HttpBridge>(HttpBridge::Options{dir / "data" / "cookies.txt", dev_ca()});
        ASSERT_TRUE(bridge->attach(resources).has_value());
        scope.allow = {server.url("/*"), server.url("/*", "localhost")};

        server.on("/download", [](SoupServerMessage* message) {
            GHashTable* query = soup_form_decode(g_uri_get_query(soup_server_message_get_uri(message)));
            auto size = std::stoul(static_cast<const char*>(g_hash_table_lookup(query, "size")));
            g_hash_table_unref(query);
            Bytes body = pattern(size);
            soup_server_message_set_response(message, "application/octet-stream", SOUP_MEMORY_COPY,
                                             reinterpret_cast<const char*>(body.data()), body.size());
            soup_server_message_set_status(message, 200, nullptr);
        });
        server.on("/upload", [](SoupServerMessage* message) {
            SoupMessageBody* body = soup_server_message_get_request_body(message);
            GBytes* bytes = soup_message_body_flatten(body);
            gsize size = 0;
            auto* data = static_cast<const std::uint8_t*>(g_bytes_get_data(bytes, &size));
            std::string reply = Json{
                {"size", size},
                {"sha256", sha256(data, size)},
                {"method", soup_server_message_get_method(message)},
                {"type", soup_message_headers_get_one(soup_server_message_get_request_headers(message),
                                                      "Content-Type")
                             ?: ""}}.dump();
            g_bytes_unref(bytes);
            soup_server_message_set_response(message, "application/json", SOUP_MEMORY_COPY, reply.c_str(),
                                             reply.size());
            soup_server_message_set_status(message, 200, nullptr);
        });
        server.on("/redirect", [this](SoupServerMessage* message) {
            GHashTable* query = soup_form_decode(g_uri_get_query(soup_server_message_get_uri(message)));
            std::string to = static_cast<const char*>(g_hash_table_lookup(query, "to"));
            std::string code = static_cast<const char*>(g_hash_table_lookup(query, "code"));
            g_hash_table_unref(query);
            soup_server_message_set_redirect(message, std::stoi(code), to.c_str());
        });
        server.on("/hang", [this](SoupServerMessage* message) {
            held.emplace_back(GObjectPtr<SoupServerMessage>(SOUP_SERVER_MESSAGE(g_object_ref(message))));
            soup_server_message_pause(message);
        });
        server.on("/trickle", [](SoupServerMessage* message) {
            soup_server_message_set_status(message, 200, nullptr);
            soup_message_headers_set_encoding(soup_server_message_get_response_headers(message),
                                              SOUP_ENCODING_CHUNKED);
            soup_message_body_append(soup_server_message_get_response_body(message), SOUP_MEMORY_COPY,
                                     "first", 5);
        });
        server.on("/cookie", [](SoupServerMessage* message) {
            soup_message_headers_append(soup_server_message_get_response_headers(message), "Set-Cookie",
                                        "session=s3cr3t; Max-Age=3600; Path=/; Secure; HttpOnly");
            soup_server_message_set_status(message, 204, nullptr);
        });
        g_signal_connect(server.get(), "request-read",
                         G_CALLBACK(+[](SoupServer*, SoupServerMessage* message, gpointer self) {
                             auto& test = *static_cast<HttpBridgeTest*>(self);
                             test.requests.push_back(g_uri_get_host(soup_server_message_get_uri(message)) +
                                                     std::string(" ") +
                                                     g_uri_get_path(soup_server_message_get_uri(message)));
                             auto* address =
                                 G_INET_SOCKET_ADDRESS(soup_server_message_get_remote_address(message));
                             test.client_ports.insert(g_inet_socket_address_get_port(address));
                         }),
                         this);
    }

    void TearDown() override {
        g_signal_handlers_disconnect_by_data(server.get(), this);
        resources.close_document(kDocument);
        spin_for(20ms);
        std::filesystem::remove_all(dir);
    }

    // Sends one call and waits for its answer.
    std::shared_ptr<Answer> call(const std::string& command, Json args, Bytes body = {}) {
        auto answer = start(command, std::move(args), std::move(body));
        EXPECT_TRUE(spin_until([&] { return answer->answered; })) << command << " was not answered";
        return answer;
    }
    std::shared_ptr<Answer> start(const std::string& command, Json args, Bytes body = {}) {
        auto answer = std::make_shared<Answer>();
        IpcCall ipc{"plugin:http|" + command, std::move(args), std::move(body), "main", kDocument, &scope};
        Reply reply(answer);
        EXPECT_TRUE(bridge->handle(command, ipc, reply));
        return answer;
    }
    static Json fetch_args(const std::string& method, const std::string& url, Json headers = Json::array()) {
        return {
            {"clientConfig", {{"method", method}, {"url", url}, {"headers", headers}, {"data", nullptr}}}};
    }
    // fetch + fetch_send: the response head, or the rejection.
    std::shared_ptr<Answer> request(const std::string& method, const std::string& url, Bytes body = {},
                                    Json headers = Json::array()) {
        auto rid = call("fetch", fetch_args(method, url, std::move(headers)), std::move(body));
        if (rid->error)
            return rid;
        return call("fetch_send", {{"rid", rid->value}});
    }
    Bytes read_all(std::uint32_t body_rid, int* chunks = nullptr) {
        Bytes all;
        for (int n = 1;; ++n) {
            auto chunk = call("fetch_read_body", {{"rid", body_rid}});
            EXPECT_FALSE(chunk->error) << *chunk->error;
            if (chunk->error)
                return all;
            all.insert(all.end(), chunk->data.begin(), chunk->data.end());
            if (chunk->done) {
                if (chunks)
                    *chunks = n;
                return all;
            }
        }
    }

    static constexpr DocumentId kDocument = 7;
    TlsServer server;
    ResourceTable resources;
    UrlScope scope;
    std::unique_ptr<HttpBridge> bridge;
    std::filesystem::path dir;
    std::vector<GObjectPtr<SoupServerMessage>> held;
    std::vector<std::string> requests;
    // The client ports the server's requests came from: one per connection.
    std::set<guint16> client_ports;
};

TEST_F(HttpBridgeTest, StreamsASeveralMebibyteDownload) {
    constexpr std::size_t size = 6 * 1024 * 1024 + 17;
    auto head = request("GET", server.url("/download?size=" + std::to_string(size)));
    ASSERT_FALSE(head->error) << *head->error;
    EXPECT_EQ(head->value["status"], 200);
    EXPECT_EQ(head->value["statusText"], "OK");
    EXPECT_EQ(head->value["url"], server.url("/download?size=" + std::to_string(size)));
    bool has_length = false;
    for (const auto& header : head->value["headers"])
        has_length = has_length || (header[0] == "Content-Length" && header[1] == std::to_string(size));
    EXPECT_TRUE(has_length) << head->value["headers"].dump();

    int chunks = 0;
    auto body_rid = head->value["rid"].get<std::uint32_t>();
    Bytes body = read_all(body_rid, &chunks);
    EXPECT_EQ(body.size(), size);
    EXPECT_TRUE(body == pattern(size));
    EXPECT_GT(chunks, 10) << "the body arrives in pieces, not whole";
    EXPECT_EQ(resources.get(body_rid), nullptr) << "the body is freed on its last read";
}

TEST_F(HttpBridgeTest, StreamsASeveralMebibyteUpload) {
    Bytes body = pattern(5 * 1024 * 1024 + 3);
    auto head =
        request("PUT", server.url("/upload"), body, Json::array({{"Content-Type", "application/x-test"}}));
    ASSERT_FALSE(head->error) << *head->error;
    Bytes reply = read_all(head->value["rid"]);
    Json seen = Json::parse(std::string(reply.begin(), reply.end()));
    EXPECT_EQ(seen["size"], body.size());
    EXPECT_EQ(seen["sha256"], sha256(body.data(), body.size()));
    EXPECT_EQ(seen["method"], "PUT");
    EXPECT_EQ(seen["type"], "application/x-test");
}

TEST_F(HttpBridgeTest, CancelBeforeTheHeadersRejectsThePendingSend) {
    auto rid = call("fetch", fetch_args("GET", server.url("/hang")));
    ASSERT_FALSE(rid->error);
    auto send = start("fetch_send", {{"rid", rid->value}});
    ASSERT_TRUE(spin_until([&] { return !held.empty(); }));
    EXPECT_FALSE(send->answered);
    auto cancel = call("fetch_cancel", {{"rid", rid->value}});
    EXPECT_FALSE(cancel->error);
    ASSERT_TRUE(spin_until([&] { return send->answered; }));
    EXPECT_EQ(send->error, "Request cancelled");
}

TEST_F(HttpBridgeTest, AConnectTimeoutEndsARequestWithoutHeaders) {
    auto rid = call("fetch", {{"clientConfig",
                               {{"method", "GET"},
                                {"url", server.url("/hang")},
                                {"headers", Json::array()},
                                {"data", nullptr},
                                {"connectTimeout", 100}}}});
    ASSERT_FALSE(rid->error);
    EXPECT_EQ(call("fetch_send", {{"rid", rid->value}})->error, "connection timed out");
}

TEST_F(HttpBridgeTest, ClosingAWaitingRequestAnswersItsSend) {
    auto rid = call("fetch", fetch_args("GET", server.url("/hang")));
    auto send = start("fetch_send", {{"rid", rid->value}});
    ASSERT_TRUE(spin_until([&] { return !held.empty(); }));
    EXPECT_TRUE(resources.close(rid->value.get<ResourceId>()));
    ASSERT_TRUE(spin_until([&] { return send->answered; }));
    EXPECT_EQ(send->error, "Request cancelled");
}

TEST_F(HttpBridgeTest, CancelBeforeSendIsAnsweredBySend) {
    auto rid = call("fetch", fetch_args("GET", server.url("/hang")));
    ASSERT_FALSE(call("fetch_cancel", {{"rid", rid->value}})->error);
    EXPECT_EQ(call("fetch_send", {{"rid", rid->value}})->error, "Request cancelled");
}

TEST_F(HttpBridgeTest, CancelAfterTheHeadersEndsTheBody) {
    auto head = request("GET", server.url("/trickle"));
    ASSERT_FALSE(head->error) << *head->error;
    auto body_rid = head->value["rid"];
    auto first = call("fetch_read_body", {{"rid", body_rid}});
    EXPECT_EQ(std::string(first->data.begin(), first->data.end()), "first");
    EXPECT_FALSE(first->done);

    auto pending = start("fetch_read_body", {{"rid", body_rid}});
    spin_for(50ms);
    EXPECT_FALSE(pending->answered) << "the server sends nothing more";
    EXPECT_FALSE(call("fetch_cancel_body", {{"rid", body_rid}})->error);
    ASSERT_TRUE(spin_until([&] { return pending->answered; }));
    EXPECT_EQ(pending->error, "Request cancelled");
    EXPECT_TRUE(call("fetch_read_body", {{"rid", body_rid}})->error.has_value());
}

// A page that knows a body is empty (HEAD, 204, "Content-Length: 0") never reads it; such
// bodies must not keep their connections, or every later request to the host waits forever.
TEST_F(HttpBridgeTest, BodiesKnownToBeEmptyHoldNoConnection) {
    server.on("/empty", [](SoupServerMessage* message) {
        soup_server_message_set_status(message, 200, nullptr);
        soup_message_headers_set_content_length(soup_server_message_get_response_headers(message), 0);
    });
    struct Case {
        const char* method;
        std::string url;
        int status;
    } cases[] = {
        {"GET", server.url("/empty"), 200},
        {"POST", server.url("/empty"), 200},
        {"HEAD", server.url("/download?size=100"), 200},
        {"GET", server.url("/cookie"), 204},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + c.url);
        std::vector<std::uint32_t> unread;
        for (int i = 0; i < 4; ++i) {
            auto head = request(c.method, c.url);
            ASSERT_FALSE(head->error) << *head->error;
            EXPECT_EQ(head->value["status"], c.status);
            unread.push_back(head->value["rid"].get<std::uint32_t>());
        }
        // Read later, such a body still ends at once.
        for (auto rid : unread)
            EXPECT_TRUE(read_all(rid).empty());
    }
    auto head = request("GET", server.url("/download?size=5"));
    ASSERT_FALSE(head->error) << *head->error;
    EXPECT_EQ(read_all(head->value["rid"]), pattern(5));
}

TEST_F(HttpBridgeTest, OutOfScopeUrlsAreRefusedWithoutAConnection) {
    ConnectionCounter counter;
    std::string port = std::to_string(counter.port());
    scope.allow.push_back("https://127.0.0.1:" + port + "/*");
    const std::string refused[] = {
        "https://user:secret@127.0.0.1:" + port + "/v1/x", // credentials in the URL
        "https://user@127.0.0.1:" + port + "/",
        "http://127.0.0.1:" + port + "/v1/x",  // plain http
        "https://localhost:" + port + "/v1/x", // another host
        "https://127.0.0.1:" + std::to_string(counter.port() == 65535 ? 1 : counter.port() + 1) + "/",
        "not a url",
    };
    for (const auto& url : refused) {
        SCOPED_TRACE(url);
        auto rid = call("fetch", fetch_args("GET", url));
        EXPECT_EQ(rid->error, "url not allowed on the configured scope: " + url);
    }
    spin_for(100ms);
    EXPECT_EQ(counter.connections(), 0);

    // The same listener sees an admitted request, so the zero above means something.
    auto admitted = call("fetch", fetch_args("GET", "https://127.0.0.1:" + port + "/v1/x"));
    ASSERT_FALSE(admitted->error);
    EXPECT_TRUE(spin_until([&] { return counter.connections() == 1; }));
}

// As a browser's fetch: the page cannot set the connection's own headers, cookies, Host, Origin,
// Referer or any "Proxy-" or "Sec-" header (they are dropped), nor use the methods a browser
// refuses (refused before any connection).
TEST_F(HttpBridgeTest, ForbiddenHeadersAndMethodsNeverReachTheServer) {
    RawTlsServer raw;
    scope.allow.push_back(raw.url("/*"));
    const Json headers = Json::array({
        {"Host", "evil.example"},
        {"Content-Length", "5"},
        {"Connection", "Upgrade"},
        {"Transfer-Encoding", "chunked"},
        {"Cookie", "session=stolen"},
        {"Cookie2", "$Version=1"},
        {"Keep-Alive", "timeout=99"},
        {"TE", "trailers"},
        {"Trailer", "X-Late"},
        {"Upgrade", "websocket"},
        {"Via", "1.1 relay.example"},
        {"Proxy-Authorization", "Basic eA=="},
        {"proxy-connection", "close"},
        {"Sec-WebSocket-Key", "dGhlIHNhbXBsZSBub25jZQ=="},
        {"SEC-Fetch-Site", "cross-site"},
        {"Origin", "https://origin.example"},
        {"Referer", "https://referer.example/"},
        {"X-HTTP-Method-Override", "GET, TRACE"},
        {"X-Kept", "kept"},
        {"X-HTTP-Method", "PATCH"},
    });
    auto head = request("GET", raw.url("/v1/x"), {}, headers);
    ASSERT_FALSE(head->error) << *head->error;
    EXPECT_EQ(head->value["status"], 204);
    ASSERT_EQ(raw.heads().size(), 1u);
    std::string sent(raw.heads()[0]);
    for (char& c : sent)
        c = g_ascii_tolower(c);
    for (const char* value : {"evil.example", "length: 5", "connection: upgrade", "chunked", "stolen",
                              "$version", "timeout=99", "trailers", "x-late", "websocket", "relay.example",
                              "basic ea==", "proxy-", "sec-", "origin.example", "referer.example", "trace"})
        EXPECT_EQ(sent.find(value), std::string::npos) << value << " reached the server:\n" << raw.heads()[0];
    EXPECT_NE(sent.find("\r\nhost: 127.0.0.1:"), std::string::npos) << raw.heads()[0];
    EXPECT_NE(sent.find("\r\nx-kept: kept\r\n"), std::string::npos) << raw.heads()[0];
    EXPECT_NE(sent.find("\r\nx-http-method: patch\r\n"), std::string::npos) << raw.heads()[0];

    ConnectionCounter counter;
    scope.allow.push_back("https://127.0.0.1:" + std::to_string(counter.port()) + "/*");
    for (const char* method : {"CONNECT", "TRACE", "TRACK", "connect", "Track"}) {
        SCOPED_TRACE(method);
        auto refused =
            call("fetch", fetch_args(method, "https://127.0.0.1:" + std::to_string(counter.port()) + "/"));
        EXPECT_EQ(refused->error, "invalid args `clientConfig` for command `plugin:http|fetch`: `method` " +
                                      std::string(method) + " is forbidden");
    }
    auto nul =
        call("fetch", fetch_args("GET", raw.url("/v1/x"), Json::array({{"X-A", std::string("a\0b", 3)}})));
    EXPECT_EQ(nul->error, "invalid args `clientConfig` for command `plugin:http|fetch`: bad header X-A");
    spin_for(100ms);
    EXPECT_EQ(counter.connections(), 0);
    EXPECT_EQ(raw.heads().size(), 1u);
}

// Two requests the host never answers leave connections for more (later work uploads file chunks
// side by side).
TEST_F(HttpBridgeTest, TwoUnansweredRequestsDoNotHoldUpAThird) {
    std::vector<std::shared_ptr<Answer>> waiting;
    for (int i = 0; i < 2; ++i) {
        auto rid = call("fetch", fetch_args("GET", server.url("/hang")));
        waiting.push_back(start("fetch_send", {{"rid", rid->value}}));
    }
    ASSERT_TRUE(spin_until([&] { return held.size() == 2; }));
    auto head = request("GET", server.url("/download?size=3"));
    ASSERT_TRUE(head->answered) << "the third request waits for a connection";
    ASSERT_FALSE(head->error) << *head->error;
    EXPECT_EQ(read_all(head->value["rid"]), pattern(3));
    EXPECT_FALSE(waiting[0]->answered || waiting[1]->answered);
}

// One request after another rides one kept-alive connection, whatever its method.
TEST_F(HttpBridgeTest, RequestsOfEveryMethodTakeAnIdleConnection) {
    for (const char* method : {"GET", "POST", "PUT", "PATCH", "DELETE", "POST", "POST"}) {
        SCOPED_TRACE(method);
        bool with_body = method != std::string("GET") && method != std::string("DELETE");
        auto head = request(method, server.url("/upload"), with_body ? pattern(300) : Bytes{});
        ASSERT_FALSE(head->error) << *head->error;
        Bytes reply = read_all(head->value["rid"]);
        EXPECT_EQ(Json::parse(std::string(reply.begin(), reply.end()))["method"], method);
    }
    EXPECT_EQ(client_ports.size(), 1u);
}

// An answer that can have no body (204, 304, an answer to HEAD) and gives no length keeps its
// connection: read as a body ending with the connection, it would cost a TLS handshake a request.
TEST_F(HttpBridgeTest, BodilessAnswersWithoutALengthKeepTheirConnection) {
    // As most servers answer them: no length, and the connection kept (libsoup's own server takes
    // the headers without a length for a body ending with the connection too, unless told after
    // writing them).
    auto bodiless = +[](SoupServerMessage* message, gpointer) {
        soup_message_headers_set_encoding(soup_server_message_get_response_headers(message),
                                          SOUP_ENCODING_NONE);
    };
    for (auto [path, status] : {std::pair{"/no-content", 204}, std::pair{"/unchanged", 304}}) {
        server.on(path, [status, bodiless](SoupServerMessage* message) {
            soup_server_message_set_status(message, status, nullptr);
            bodiless(message, nullptr);
            g_signal_connect(message, "wrote-headers", G_CALLBACK(bodiless), nullptr);
        });
    }
    for (const char* path : {"/no-content", "/unchanged", "/no-content", "/unchanged"}) {
        for (const char* method : {"PUT", "GET"}) {
            SCOPED_TRACE(std::string(method) + " " + path);
            auto head =
                request(method, server.url(path), method == std::string("PUT") ? pattern(300) : Bytes{});
            ASSERT_FALSE(head->error) << *head->error;
            EXPECT_TRUE(read_all(head->value["rid"]).empty());
            spin_for(5ms);
        }
    }
    EXPECT_EQ(client_ports.size(), 1u);
}

// A host that closes a kept-alive connection on a request without answering it: the request is
// sent once more on a new connection. Closed so on a connection that never answered, it fails.
TEST_F(HttpBridgeTest, ARequestDroppedOnAKeptAliveConnectionIsSentOnceMore) {
    struct Drops {
        std::set<guint16> seen_ports;
        int requests = 0;
        bool first_too = true;
    } drops;
    server.on("/drop", [&drops](SoupServerMessage* message) {
        ++drops.requests;
        auto* address = G_INET_SOCKET_ADDRESS(soup_server_message_get_remote_address(message));
        bool kept_alive = !drops.seen_ports.insert(g_inet_socket_address_get_port(address)).second;
        if (kept_alive || drops.first_too) {
            GIOStream* stream = soup_server_message_steal_connection(message);
            g_io_stream_close(stream, nullptr, nullptr);
            g_object_unref(stream);
            return;
        }
        soup_server_message_set_response(message, "text/plain", SOUP_MEMORY_STATIC, "ok", 2);
        soup_server_message_set_status(message, 200, nullptr);
    });
    auto post = [&] {
        auto head = request("POST", server.url("/drop"), pattern(40));
        if (!head->error)
            read_all(head->value["rid"]);
        return head;
    };
    EXPECT_TRUE(post()->error);
    EXPECT_EQ(drops.requests, 1) << "a new connection that never answered is not tried again";

    drops.first_too = false;
    drops.requests = 0;
    ASSERT_FALSE(post()->error);
    auto again = post();
    ASSERT_FALSE(again->error) << *again->error;
    EXPECT_EQ(again->value["status"], 200);
    EXPECT_EQ(drops.requests, 3) << "one answered, one dropped, then the same on a new connection";

    drops.first_too = true;
    drops.requests = 0;
    EXPECT_TRUE(post()->error);
    EXPECT_EQ(drops.requests, 2) << "sent once more, not again after a drop on a new connection";
}

TEST_F(HttpBridgeTest, RedirectsAreFollowedOnlyWithinTheOrigin) {
    auto redirect = [&](const std::string& to, int code = 302) {
        return server.url("/redirect?code=" + std::to_string(code) +
                          "&to=" + g_uri_escape_string(to.c_str(), nullptr, TRUE));
    };
    auto same = request("GET", redirect("/download?size=3"));
    ASSERT_FALSE(same->error) << *same->error;
    EXPECT_EQ(same->value["status"], 200);
    EXPECT_EQ(same->value["url"], server.url("/download?size=3"));

    // A 303 turns a POST into a GET without its body; a 307 keeps both.
    Bytes body = pattern(1000);
    auto see_other = request("POST", redirect("/upload", 303), body);
    Json seen = Json::parse(read_all(see_other->value["rid"]));
    EXPECT_EQ(seen["method"], "GET");
    EXPECT_EQ(seen["size"], 0);
    auto temporary = request("POST", redirect("/upload", 307), body);
    seen = Json::parse(read_all(temporary->value["rid"]));
    EXPECT_EQ(seen["method"], "POST");
    EXPECT_EQ(seen["size"], body.size());

    requests.clear();
    std::string other_origin = server.url("/download?size=3", "localhost");
    auto refused = request("GET", redirect(other_origin));
    EXPECT_EQ(refused->error, "redirect to another origin refused: " + other_origin);
    std::string out_of_scope = "https://127.0.0.1:1/elsewhere";
    auto out = request("GET", redirect(out_of_scope));
    EXPECT_EQ(out->error, "url not allowed on the configured scope: " + out_of_scope);
    std::string with_credentials = server.url("/download?size=3", "user:pw@127.0.0.1");
    EXPECT_TRUE(request("GET", redirect(with_credentials))->error.has_value());
    for (const auto& seen_request : requests)
        EXPECT_EQ(seen_request.rfind("127.0.0.1 /redirect", 0), 0u) << "no hop was sent: " << seen_request;
}

TEST_F(HttpBridgeTest, NetworkFailuresAndBadArgumentsAreRejections) {
    auto closed_soon = std::make_unique<ConnectionCounter>();
    int port = closed_soon->port();
    closed_soon.reset();
    scope.allow.push_back("https://127.0.0.1:" + std::to_string(port) + "/*");
    struct Case {
        const char* what;
        Json args;
        std::string error_start;
    } cases[] = {
        {"no config", Json::object(),
         "invalid args `clientConfig` for command `plugin:http|fetch`: command plugin:http|fetch missing "
         "required key clientConfig"},
        {"bad method", fetch_args("GE T", server.url("/")), "invalid args `clientConfig`"},
        {"header with a line break",
         fetch_args("GET", server.url("/"), Json::array({{"X-A", "1\r\nX-B: 2"}})),
         "invalid args `clientConfig`"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto answer = call("fetch", c.args);
        ASSERT_TRUE(answer->error.has_value());
        EXPECT_EQ(answer->error->rfind(c.error_start, 0), 0u) << *answer->error;
    }
    auto unreachable = request("GET", "https://127.0.0.1:" + std::to_string(port) + "/v1/x");
    ASSERT_TRUE(unreachable->error.has_value());
    EXPECT_FALSE(unreachable->error->empty());
    EXPECT_TRUE(call("fetch_send", {{"rid", 999999}})->error.has_value());
}

TEST_F(HttpBridgeTest, CookiesPersistInAFileOnlyTheUserCanRead) {
    auto head = request("GET", server.url("/cookie"));
    ASSERT_FALSE(head->error) << *head->error;
    for (const auto& header : head->value["headers"])
        EXPECT_NE(g_ascii_strcasecmp(header[0].get<std::string>().c_str(), "Set-Cookie"), 0)
            << "the jar takes the cookie, the page never sees it";
    auto file = dir / "data" / "cookies.txt";
    struct stat info {};
    ASSERT_EQ(stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_NE(read_file(file.c_str()).find("s3cr3t"), std::string::npos);

    // A new bridge (a restart) sends the kept cookie.
    std::string cookie;
    server.on("/echo-cookie", [&](SoupServerMessage* message) {
        const char* value =
            soup_message_headers_get_one(soup_server_message_get_request_headers(message), "Cookie");
        cookie = value ? value : "";
        soup_server_message_set_status(message, 204, nullptr);
    });
    ASSERT_TRUE(bridge->attach(resources).has_value());
    ASSERT_FALSE(request("GET", server.url("/echo-cookie"))->error);
    EXPECT_EQ(cookie, "session=s3cr3t");
    ASSERT_EQ(stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(HttpBridgeTest, DevelopmentBuildsTrustTheDevelopmentCa) {
#if VELMOR_RELEASE_BUILD
    EXPECT_EQ(dev_ca_pem(), std::nullopt);
#else
    bridge =
        std::make_unique<HttpBridge>(HttpBridge::Options{dir / "built-in" / "cookies.txt", dev_ca_pem()});
    ASSERT_TRUE(bridge->attach(resources).has_value());
    auto head = request("GET", server.url("/download?size=1"));
    EXPECT_FALSE(head->error) << *head->error;
#endif
}

TEST_F(HttpBridgeTest, ACertificateNoTrustedAuthorityIssuedIsRefused) {
    bridge = std::make_unique<HttpBridge>(HttpBridge::Options{dir / "other" / "cookies.txt", std::nullopt});
    ASSERT_TRUE(bridge->attach(resources).has_value());
    auto head = request("GET", server.url("/download?size=1"));
    ASSERT_TRUE(head->error.has_value());
    EXPECT_NE(head->error->find("certificate"), std::string::npos) << *head->error;
}

} // namespace
} // namespace velmor::platform
