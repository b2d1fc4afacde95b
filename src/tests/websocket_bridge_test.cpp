// The WebSocket bridge against a local TLS server that only the development CA vouches for.
#include "bridge_test_support.h"
#include "platform/resources.h"
#include "platform/websocket_bridge.h"

namespace velmor::platform {
namespace {

using namespace testing;
using namespace std::chrono_literals;

std::string repeat(const std::string& piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}

struct Delivery {
    DocumentId document;
    std::uint32_t callback;
    Json payload;
};

// The server side: echoes text, answers a few instructions, and records how the client closed.
class EchoServer {
  public:
    explicit EchoServer(TlsServer& server) {
        soup_server_add_websocket_handler(
            server.get(), "/v1/realtime", nullptr, nullptr,
            [](SoupServer*, SoupServerMessage* message, const char*, SoupWebsocketConnection* connection,
               gpointer data) {
                auto& self = *static_cast<EchoServer*>(data);
                self.connection.reset(SOUP_WEBSOCKET_CONNECTION(g_object_ref(connection)));
                const char* authorization = soup_message_headers_get_one(
                    soup_server_message_get_request_headers(message), "Authorization");
                soup_websocket_connection_send_text(connection, authorization ? authorization : "(none)");
                g_signal_connect(connection, "message", G_CALLBACK(&EchoServer::on_message), data);
                g_signal_connect(connection, "closed", G_CALLBACK(&EchoServer::on_closed), data);
            },
            this, nullptr);
    }

    GObjectPtr<SoupWebsocketConnection> connection;
    std::vector<std::string> received;
    bool closed = false;
    int close_code = 0;
    std::string close_reason;

  private:
    static void on_message(SoupWebsocketConnection* connection, gint, GBytes* message, gpointer data) {
        std::string text(static_cast<const char*>(g_bytes_get_data(message, nullptr)),
                         g_bytes_get_size(message));
        static_cast<EchoServer*>(data)->received.push_back(text);
        if (text == "binary please") {
            const guint8 bytes[] = {0, 1, 254, 255};
            soup_websocket_connection_send_binary(connection, bytes, sizeof bytes);
        } else if (text == "close please") {
            soup_websocket_connection_close(connection, 4001, "server says bye");
        } else if (text == "drop please") {
            // Gone without a close frame.
            g_io_stream_close(soup_websocket_connection_get_io_stream(connection), nullptr, nullptr);
        } else {
            soup_websocket_connection_send_text(connection, text.c_str());
        }
    }
    static void on_closed(SoupWebsocketConnection* connection, gpointer data) {
        auto& self = *static_cast<EchoServer*>(data);
        self.closed = true;
        self.close_code = soup_websocket_connection_get_close_code(connection);
        const char* reason = soup_websocket_connection_get_close_data(connection);
        self.close_reason = reason ? reason : "";
    }
};

class WebSocketBridgeTest : public ::testing::Test {
  public:
    void SetUp() override {
        ASSERT_TRUE(bridge
                        .attach(resources,
                                [this](DocumentId document, std::uint32_t callback, Json payload) {
                                    deliveries.push_back({document, callback, std::move(payload)});
                                })
                        .has_value());
        scope.allow = {server.url("/*", "127.0.0.1", "wss")};
    }
    void TearDown() override {
        resources.close_document(kDocument);
        spin_for(20ms);
    }

    std::shared_ptr<Answer> call(const std::string& command, Json args) {
        auto answer = std::make_shared<Answer>();
        IpcCall ipc{"plugin:websocket|" + command, std::move(args), {}, "main", kDocument, &scope};
        Reply reply(answer);
        EXPECT_TRUE(bridge.handle(command, ipc, reply));
        EXPECT_TRUE(spin_until([&] { return answer->answered; })) << command << " was not answered";
        return answer;
    }
    std::uint32_t open(const std::string& token = "Bearer abc") {
        auto id = call("connect", {{"url", server.url("/v1/realtime", "127.0.0.1", "wss")},
                                   {"onMessage", kCallback},
                                   {"config", {{"headers", Json::array({{"Authorization", token}})}}}});
        EXPECT_FALSE(id->error) << *id->error;
        return id->value.get<std::uint32_t>();
    }
    // Waits for the next delivery to the page.
    Json next() {
        std::size_t seen = taken;
        EXPECT_TRUE(spin_until([&] { return deliveries.size() > seen; })) << "nothing was delivered";
        if (deliveries.size() <= seen)
            return nullptr;
        EXPECT_EQ(deliveries[seen].document, kDocument);
        EXPECT_EQ(deliveries[seen].callback, kCallback);
        ++taken;
        return deliveries[seen].payload;
    }
    Json text(const std::string& data) { return {{"type", "Text"}, {"data", data}}; }

    static constexpr DocumentId kDocument = 3;
    static constexpr std::uint32_t kCallback = 4242;
    TlsServer server;
    EchoServer echo{server};
    ResourceTable resources;
    UrlScope scope;
    WebSocketBridge bridge{WebSocketBridge::Options{dev_ca()}};
    std::vector<Delivery> deliveries;
    std::size_t taken = 0;
};

TEST_F(WebSocketBridgeTest, HeadersArriveAndMessagesFlowBothWays) {
    auto id = open("Bearer token-1");
    EXPECT_EQ(next(), text("Bearer token-1"));
    EXPECT_FALSE(call("send", {{"id", id}, {"message", text("hello")}})->error);
    EXPECT_EQ(next(), text("hello"));
    EXPECT_FALSE(call("send", {{"id", id}, {"message", text("binary please")}})->error);
    EXPECT_EQ(next(), (Json{{"type", "Binary"}, {"data", {0, 1, 254, 255}}}));
}

TEST_F(WebSocketBridgeTest, EveryEndingReachesThePageAsOneClose) {
    struct Case {
        const char* what;
        std::function<void(WebSocketBridgeTest&, std::uint32_t)> end;
        Json close_data;
    } cases[] = {
        {"the page disconnects",
         [](WebSocketBridgeTest& t, std::uint32_t id) {
             EXPECT_FALSE(
                 t.call("send", {{"id", id},
                                 {"message",
                                  {{"type", "Close"},
                                   {"data", {{"code", 1000}, {"reason", "Disconnected by client"}}}}}})
                     ->error);
         },
         {{"code", 1000}, {"reason", "Disconnected by client"}}},
        {"the server closes",
         [](WebSocketBridgeTest& t, std::uint32_t id) {
             t.call("send", {{"id", id}, {"message", t.text("close please")}});
         },
         {{"code", 4001}, {"reason", "server says bye"}}},
        {"the connection drops",
         [](WebSocketBridgeTest& t, std::uint32_t id) {
             t.call("send", {{"id", id}, {"message", t.text("drop please")}});
         },
         nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        echo.closed = false;
        auto id = open();
        next(); // the header echo
        c.end(*this, id);
        EXPECT_EQ(next(), (Json{{"type", "Close"}, {"data", c.close_data}}));
        spin_for(50ms);
        EXPECT_EQ(deliveries.size(), taken) << "nothing after the Close";
        EXPECT_EQ(resources.get(id), nullptr) << "a closed socket leaves the table";
        EXPECT_TRUE(call("send", {{"id", id}, {"message", text("late")}})->error.has_value());
    }
    EXPECT_TRUE(echo.closed);
}

TEST_F(WebSocketBridgeTest, MalformedMessagesAreRefusedAndTheSocketStaysOpen) {
    auto id = open();
    next();
    auto close = [](Json data) { return Json{{"type", "Close"}, {"data", std::move(data)}}; };
    const std::string shape = "expected a Text or Close message";
    const std::string range = " is neither 1000 nor in 3000-4999";
    struct Case {
        Json message;
        std::string error;
    } cases[] = {
        {{{"type", 5}, {"data", "x"}}, shape},
        {{{"type", nullptr}}, shape},
        {{{"type", "Binary"}, {"data", "x"}}, shape},
        {{{"type", "Text"}, {"data", 7}}, shape},
        {{{"data", "x"}}, shape},
        {"Text", shape},
        {close("bye"), shape},
        {close(Json::object()), "a Close needs an integer `code`"},
        {close({{"code", "1000"}}), "a Close needs an integer `code`"},
        // The protocol's own codes, a server's, and codes outside the client's ranges.
        {close({{"code", 999}}), "Close code 999" + range},
        {close({{"code", 1001}}), "Close code 1001" + range},
        {close({{"code", 1004}}), "Close code 1004" + range},
        {close({{"code", 1005}}), "Close code 1005" + range},
        {close({{"code", 1006}}), "Close code 1006" + range},
        {close({{"code", 1011}}), "Close code 1011" + range},
        {close({{"code", 1015}}), "Close code 1015" + range},
        {close({{"code", 2999}}), "Close code 2999" + range},
        {close({{"code", 5000}}), "Close code 5000" + range},
        {close({{"code", 65536 + 1000}}), "Close code 66536" + range},
        {close({{"code", 1000}, {"reason", 5}}), "a Close `reason` must be a text"},
        {close({{"code", 1000}, {"reason", repeat("\xC3\xA9", 62)}}),
         "a Close reason is at most 123 UTF-8 bytes, not 124"},
        {close({{"code", 1000}, {"reason", std::string("a\0b", 3)}}), "a Close reason cannot hold a NUL"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message.dump());
        EXPECT_EQ(call("send", {{"id", id}, {"message", c.message}})->error,
                  "invalid args `message` for command `plugin:websocket|send`: " + c.error);
    }
    EXPECT_FALSE(call("send", {{"id", id}, {"message", text("still open")}})->error);
    EXPECT_EQ(next(), text("still open"));
    EXPECT_EQ(echo.received, std::vector<std::string>{"still open"}) << "nothing refused reached the server";
}

TEST_F(WebSocketBridgeTest, ATextIsSentWholeAndTheClientsCloseCodesReachTheServer) {
    auto id = open();
    next();
    const std::string with_nul("before\0after", 12);
    EXPECT_FALSE(call("send", {{"id", id}, {"message", text(with_nul)}})->error);
    ASSERT_TRUE(spin_until([&] { return !echo.received.empty(); }));
    EXPECT_EQ(echo.received[0], with_nul);
    next();

    struct Case {
        int code;
        std::string reason;
    } cases[] = {{3000, ""}, {4999, repeat("\xC3\xA9", 61) + "x"}}; // 123 bytes
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        echo.closed = false;
        auto socket = open();
        next();
        EXPECT_FALSE(call("send", {{"id", socket},
                                   {"message",
                                    {{"type", "Close"}, {"data", {{"code", c.code}, {"reason", c.reason}}}}}})
                         ->error);
        ASSERT_TRUE(spin_until([&] { return echo.closed; }));
        EXPECT_EQ(echo.close_code, c.code);
        EXPECT_EQ(echo.close_reason, c.reason);
        next();
    }
}

TEST_F(WebSocketBridgeTest, TheServerSeesTheClientsCloseCodeAndReason) {
    auto id = open();
    next();
    call("send", {{"id", id},
                  {"message",
                   {{"type", "Close"}, {"data", {{"code", 1000}, {"reason", "Disconnected by client"}}}}}});
    ASSERT_TRUE(spin_until([&] { return echo.closed; }));
    EXPECT_EQ(echo.close_code, 1000);
    EXPECT_EQ(echo.close_reason, "Disconnected by client");
}

TEST_F(WebSocketBridgeTest, SocketsCloseWhenTheirDocumentGoes) {
    auto id = open();
    next();
    resources.close_document(kDocument);
    ASSERT_TRUE(spin_until([&] { return echo.closed; }));
    spin_for(50ms);
    EXPECT_EQ(deliveries.size(), taken) << "a gone document gets nothing";
    EXPECT_EQ(resources.get(id), nullptr);
}

TEST_F(WebSocketBridgeTest, HandshakesInFlightEndWhenTheirDocumentGoes) {
    std::vector<GObjectPtr<SoupServerMessage>> held;
    server.on("/v1/slow", [&](SoupServerMessage* message) {
        held.emplace_back(GObjectPtr<SoupServerMessage>(SOUP_SERVER_MESSAGE(g_object_ref(message))));
        soup_server_message_pause(message);
    });
    // Two at once: as many as the bridge opens to one host together.
    std::vector<std::shared_ptr<Answer>> answers;
    for (int i = 0; i < 2; ++i) {
        auto answer = std::make_shared<Answer>();
        IpcCall ipc{"plugin:websocket|connect",
                    {{"url", server.url("/v1/slow", "127.0.0.1", "wss")}, {"onMessage", kCallback}},
                    {},
                    "main",
                    kDocument,
                    &scope};
        Reply reply(answer);
        ASSERT_TRUE(bridge.handle("connect", ipc, reply));
        answers.push_back(answer);
    }
    ASSERT_TRUE(spin_until([&] { return held.size() == answers.size(); }));
    resources.close_document(kDocument);
    bridge.on_document_gone(kDocument);
    for (const auto& answer : answers) {
        ASSERT_TRUE(spin_until([&] { return answer->answered; }));
        EXPECT_TRUE(answer->error.has_value());
    }
    EXPECT_TRUE(deliveries.empty());
    for (auto& message : held)
        soup_server_message_unpause(message.get());
    spin_for(20ms);
}

TEST_F(WebSocketBridgeTest, OutOfScopeUrlsAreRefusedWithoutAConnection) {
    ConnectionCounter counter;
    std::string port = std::to_string(counter.port());
    scope.allow.push_back("wss://127.0.0.1:" + port + "/*");
    const std::string refused[] = {
        "wss://user:secret@127.0.0.1:" + port + "/v1/realtime",
        "ws://127.0.0.1:" + port + "/v1/realtime",
        "wss://localhost:" + port + "/v1/realtime",
        "https://127.0.0.1:" + port + "/v1/realtime",
    };
    for (const auto& url : refused) {
        SCOPED_TRACE(url);
        auto answer = call("connect", {{"url", url}, {"onMessage", kCallback}});
        EXPECT_EQ(answer->error, "url not allowed on the configured scope: " + url);
    }
    // Admitted URL, but a header that would smuggle another one.
    auto smuggled =
        call("connect", {{"url", "wss://127.0.0.1:" + port + "/v1/realtime"},
                         {"onMessage", kCallback},
                         {"config", {{"headers", Json::array({{"Authorization", "a\r\nX-Other: b"}})}}}});
    EXPECT_EQ(smuggled->error,
              "invalid args `config` for command `plugin:websocket|connect`: bad header Authorization");
    spin_for(100ms);
    EXPECT_EQ(counter.connections(), 0);
    auto missing = call("connect", {{"url", server.url("/v1/realtime", "127.0.0.1", "wss")}});
    EXPECT_EQ(
        missing->error,
        "invalid args `onMessage` for command `plugin:websocket|connect`: command plugin:websocket|connect "
        "missing required key onMessage");
}

TEST_F(WebSocketBridgeTest, AFailedHandshakeIsARejection) {
    auto answer =
        call("connect", {{"url", server.url("/not-a-socket", "127.0.0.1", "wss")}, {"onMessage", kCallback}});
    EXPECT_TRUE(answer->error.has_value());
    EXPECT_TRUE(deliveries.empty());
}

} // namespace
} // namespace velmor::platform
