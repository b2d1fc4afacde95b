/*
 * Gives pages WebSocket connections through libsoup. A "connect" command starts an asynchronous
 * handshake held by a PendingConnect; on_connected turns the result into a Socket in the resource
 * table and answers with its id. "send" looks the socket up by that id, while incoming messages
 * and the final Close travel through the session's deliver function to the page's callback. The
 * Session is shared by the bridge, its sockets and running handshakes, so it lasts as long as any
 * of them. attach must succeed before commands are handled.
 */
#include "websocket_bridge.h"

#include "app.h"
#include "dev_ca.h"
#include "http_bridge_common.h"

#include <map>
#include <utility>

namespace velmor::platform {

// Held through shared_ptr, because a libsoup callback can still need it after the bridge itself is
// gone.
struct WebSocketBridge::Session {
    GObjectPtr<SoupSession> soup;
    TlsTrust trust;
    // Borrowed, not owned: the table must outlive every handshake and socket that can still call
    // back.
    ResourceTable* resources = nullptr;
    Deliver deliver;
    // Handshakes still running, by the document that asked for them.
    std::multimap<DocumentId, GCancellable*> connecting;
};

namespace {

constexpr gushort kNoStatusCode = SOUP_WEBSOCKET_CLOSE_NO_STATUS;
// A Close frame's payload is at most 125 bytes, two of them the code.
constexpr std::size_t kMaxCloseReasonBytes = 123;

// A message the page sends: a text, or a Close with its code and reason.
struct Outgoing {
    bool close = false;
    std::string data; // the text, or the Close reason
    // Stays at this value for a Close without data, which tells send to write no code and no
    // reason.
    gushort code = kNoStatusCode;
};

// Reads the page's message as a browser's socket would take it; the error is the argument error's
// text. A client closes with 1000 or a code of 3000 to 4999: the others are the protocol's own or
// a server's, and libsoup would refuse them after the call had been answered.
std::expected<Outgoing, std::string> read_message(const Json& message) {
    const std::string shape = "expected a Text or Close message";
    if (!message.is_object()) {
        return std::unexpected(shape);
    }
    // Read without value(): a "type" that is not a string must be refused, not throw.
    const auto found = message.find("type");
    // A missing or non-string type becomes an empty text, which equals neither known type and so
    // ends in the shape error below.
    const std::string type = found != message.end() && found->is_string() ? found->get<std::string>() : "";
    const auto data = message.find("data");
    const bool has_data = data != message.end();
    if (type == "Text" && has_data && data->is_string()) {
        return Outgoing{false, data->get<std::string>()};
    }
    // A "Text" whose data is missing or not a string also ends here, since its type is not
    // "Close".
    if (type != "Close" || (has_data && !data->is_null() && !data->is_object())) {
        return std::unexpected(shape);
    }
    // A Close with absent or null data is valid and keeps the default code.
    if (!has_data || data->is_null()) {
        return Outgoing{true};
    }
    const auto code = data->find("code");
    if (code == data->end() || !code->is_number_integer()) {
        return std::unexpected(std::string("a Close needs an integer `code`"));
    }
    // The range is checked on 64 bits before the cast to 16. Otherwise 66536 would wrap to 1000
    // (66536 - 65536) and pass as a normal close.
    const auto value = code->get<std::int64_t>();
    if (value != 1000 && (value < 3000 || value > 4999)) {
        return std::unexpected("Close code " + std::to_string(value) + " is neither 1000 nor in 3000-4999");
    }
    const auto reason = data->find("reason");
    if (reason != data->end() && !reason->is_null() && !reason->is_string()) {
        return std::unexpected(std::string("a Close `reason` must be a text"));
    }
    std::string text = reason != data->end() && reason->is_string() ? reason->get<std::string>() : "";
    // The reason is handed to libsoup as a C string, which would end at the first NUL and lose the
    // rest.
    if (text.find('\0') != std::string::npos) {
        return std::unexpected(std::string("a Close reason cannot hold a NUL"));
    }
    // size() counts bytes, not characters: 61 times "é" is 122 bytes and fits, 62 times is 124 and
    // is refused.
    if (text.size() > kMaxCloseReasonBytes) {
        return std::unexpected("a Close reason is at most " + std::to_string(kMaxCloseReasonBytes) +
                               " UTF-8 bytes, not " + std::to_string(text.size()));
    }
    return Outgoing{true, std::move(text), static_cast<gushort>(value)};
}

// One open socket. Its messages and its one Close go to the page's callback until the socket
// leaves the resource table.
class Socket final : public Resource {
  public:
    // The signal handlers hold a plain pointer to this object and do not keep it alive, which is
    // why the destructor has to disconnect them.
    Socket(std::shared_ptr<WebSocketBridge::Session> session, GObjectPtr<SoupWebsocketConnection> connection,
           DocumentId document, std::uint32_t callback)
        : session_(std::move(session)), connection_(std::move(connection)), document_(document),
          callback_(callback) {
        g_signal_connect(connection_.get(), "message", G_CALLBACK(&Socket::on_message), this);
        g_signal_connect(connection_.get(), "closed", G_CALLBACK(&Socket::on_closed), this);
    }

    ~Socket() override { g_signal_handlers_disconnect_by_data(connection_.get(), this); }

    // Must be called before the main loop can report a close, because on_closed uses the id to
    // remove the socket from the table.
    void set_id(ResourceId id) { id_ = id; }

    std::expected<void, std::string> send(const Outgoing& message) {
        // Once a Close has begun the state is no longer OPEN, so a later text or second Close
        // comes back as an error the page can see.
        if (soup_websocket_connection_get_state(connection_.get()) != SOUP_WEBSOCKET_STATE_OPEN)
            return std::unexpected(std::string("the socket is not open"));
        if (!message.close) {
            // Whole, with its length: a NUL inside the text is sent too.
            GBytes* text = g_bytes_new(message.data.data(), message.data.size());
            soup_websocket_connection_send_message(connection_.get(), SOUP_WEBSOCKET_DATA_TEXT, text);
            g_bytes_unref(text);
        } else if (message.code == kNoStatusCode) {
            soup_websocket_connection_close(connection_.get(), kNoStatusCode, nullptr);
        } else {
            soup_websocket_connection_close(connection_.get(), message.code, message.data.c_str());
        }
        return {};
    }

    // The document went or the page closed the resource: no more deliveries.
    void close() override {
        // Disconnecting comes first, so the close started below neither sends the page a Close
        // message nor makes on_closed take the id from the table.
        g_signal_handlers_disconnect_by_data(connection_.get(), this);
        if (soup_websocket_connection_get_state(connection_.get()) == SOUP_WEBSOCKET_STATE_OPEN)
            soup_websocket_connection_close(connection_.get(), SOUP_WEBSOCKET_CLOSE_GOING_AWAY, nullptr);
    }

  private:
    static void on_message(SoupWebsocketConnection*, gint type, GBytes* message, gpointer data) {
        auto& self = *static_cast<Socket*>(data);
        gsize size = 0;
        auto* bytes = static_cast<const std::uint8_t*>(g_bytes_get_data(message, &size));
        // Binary data becomes an array of numbers: the bytes 1 and 255 arrive as [1, 255]. Text
        // keeps its explicit size, so a NUL inside does not cut it.
        Json payload;
        if (type == SOUP_WEBSOCKET_DATA_TEXT)
            payload = {{"type", "Text"}, {"data", std::string(reinterpret_cast<const char*>(bytes), size)}};
        else
            payload = {{"type", "Binary"}, {"data", std::vector<std::uint8_t>(bytes, bytes + size)}};
        self.session_->deliver(self.document_, self.callback_, std::move(payload));
    }

    // Reached after a Close from either side, an error or a dropped connection. A close frame
    // with a status gives {code, reason}; anything else gives null.
    static void on_closed(SoupWebsocketConnection* connection, gpointer data) {
        auto& self = *static_cast<Socket*>(data);
        gushort code = soup_websocket_connection_get_close_code(connection);
        // Starts as JSON null and stays so without a usable status. Code 1001 without a reason
        // gives {code: 1001, reason: ""}, while 1006, the abnormal closure, leaves null.
        Json close_data;
        if (code != 0 && code != SOUP_WEBSOCKET_CLOSE_NO_STATUS && code != SOUP_WEBSOCKET_CLOSE_ABNORMAL) {
            const char* reason = soup_websocket_connection_get_close_data(connection);
            close_data = {{"code", code}, {"reason", reason ? reason : ""}};
        }
        // The local copy keeps the session, and with it the table pointer, valid while take runs,
        // even if that destroys this socket. Delivery has to come before take because it still
        // reads the socket's fields.
        auto session = self.session_;
        session->deliver(self.document_, self.callback_, Json{{"type", "Close"}, {"data", close_data}});
        session->resources->take(self.id_); // may end this object
    }

    std::shared_ptr<WebSocketBridge::Session> session_;
    GObjectPtr<SoupWebsocketConnection> connection_;
    DocumentId document_;
    std::uint32_t callback_;
    ResourceId id_ = 0;
};

// State of one handshake. It travels through libsoup as a raw pointer and is owned again when
// on_connected receives it, so that callback must run exactly once per object.
struct PendingConnect {
    std::shared_ptr<WebSocketBridge::Session> session;
    DocumentId document;
    std::uint32_t callback;
    Reply reply;
    GObjectPtr<GCancellable> cancellable{g_cancellable_new()};

    // Removes only its own entry, found by the cancellable's address, since one document may have
    // several handshakes running. The erase invalidates the iterator, so the loop has to stop
    // there.
    ~PendingConnect() {
        auto [first, last] = session->connecting.equal_range(document);
        for (auto it = first; it != last; ++it)
            if (it->second == cancellable.get()) {
                session->connecting.erase(it);
                break;
            }
    }
};

void on_connected(GObject* source, GAsyncResult* result, gpointer data) {
    // Taking ownership first means that both the failure and the success path free the state and
    // drop its entry from connecting.
    std::unique_ptr<PendingConnect> pending(static_cast<PendingConnect*>(data));
    GError* error = nullptr;
    GObjectPtr<SoupWebsocketConnection> connection(
        soup_session_websocket_connect_finish(SOUP_SESSION(source), result, &error));
    // A handshake cancelled by on_document_gone arrives here too, as an error.
    if (!connection) {
        pending->reply.reject(take_error_text(error));
        return;
    }
    auto socket = std::make_shared<Socket>(pending->session, std::move(connection), pending->document,
                                           pending->callback);
    // The id exists only after the table has accepted the socket. It is stored in the socket
    // before the reply gives it to the page.
    ResourceId id = pending->session->resources->add(pending->document, socket);
    socket->set_id(id);
    pending->reply.resolve(id);
}

// libsoup speaks the handshake over http(s) URLs.
GUriPtr handshake_uri(GUri* uri) {
    const char* scheme = g_ascii_strcasecmp(g_uri_get_scheme(uri), "wss") == 0  ? "https"
                         : g_ascii_strcasecmp(g_uri_get_scheme(uri), "ws") == 0 ? "http"
                                                                                : g_uri_get_scheme(uri);
    return GUriPtr(soup_uri_copy(uri, SOUP_URI_SCHEME, scheme, SOUP_URI_NONE), g_uri_unref);
}

} // namespace

WebSocketBridge::WebSocketBridge() : WebSocketBridge(Options{dev_ca_pem()}) {}
WebSocketBridge::WebSocketBridge(Options options) : options_(std::move(options)) {}
WebSocketBridge::~WebSocketBridge() = default;

std::expected<void, std::string> WebSocketBridge::initialize(App& app) {
    // The lambda keeps a reference to the app, so the app must outlive the session and everything
    // that shares it.
    return attach(app.resources(), [&app](DocumentId document, std::uint32_t callback, Json payload) {
        app.deliver(document, callback, std::move(payload));
    });
}

std::expected<void, std::string> WebSocketBridge::attach(ResourceTable& resources, Deliver deliver) {
    // Trust is built before the session, so a failure here returns without touching session_.
    auto trust = TlsTrust::create(options_.extra_ca_pem);
    if (!trust)
        return std::unexpected(trust.error());
    session_ = std::make_shared<Session>(Session{GObjectPtr<SoupSession>(soup_session_new()),
                                                 std::move(*trust), &resources, std::move(deliver)});
    return {};
}

// Only cancels handshakes. The entries stay until on_connected runs for each one and its
// PendingConnect removes them, so the range is not changed by this loop itself.
void WebSocketBridge::on_document_gone(DocumentId document) {
    if (!session_)
        return;
    auto [first, last] = session_->connecting.equal_range(document);
    for (auto it = first; it != last; ++it)
        g_cancellable_cancel(it->second);
}

// True means the command belongs to this bridge and its reply is settled or will be, also when it
// was rejected. False leaves the reply unused for another handler.
bool WebSocketBridge::handle(const std::string& command, IpcCall& call, Reply& reply) {
    if (command == "connect") {
        auto url = required_arg<std::string>(call, "url");
        auto callback = required_arg<std::uint32_t>(call, "onMessage");
        auto config = optional_arg<Json>(call, "config");
        // Reports the first bad argument in the order url, onMessage, config. Past this loop all
        // three hold values and can be dereferenced.
        for (const std::string* error : {url ? nullptr : &url.error(), callback ? nullptr : &callback.error(),
                                         config ? nullptr : &config.error()})
            if (error) {
                reply.reject(*error);
                return true;
            }
        auto uri = admit_url(call, *url);
        if (!uri) {
            reply.reject(uri.error());
            return true;
        }
        GObjectPtr<SoupMessage> message(soup_message_new_from_uri("GET", handshake_uri(uri->get()).get()));
        // admit_url has judged only the URL the page gave; following a redirect would connect to
        // one it has not seen.
        soup_message_add_flags(message.get(), SOUP_MESSAGE_NO_REDIRECT);
        if (*config && (*config)->contains("headers")) {
            auto headers = read_header_pairs((**config)["headers"]);
            if (!headers) {
                reply.reject(invalid_args(call.command, "config", headers.error()));
                return true;
            }
            SoupMessageHeaders* request_headers = soup_message_get_request_headers(message.get());
            // Appending instead of replacing keeps repeated header names as separate entries.
            for (const auto& [name, value] : *headers)
                soup_message_headers_append(request_headers, name.c_str(), value.c_str());
        }
        session_->trust.watch(message.get());
        // The reply moves into the pending state here, so any check that may reject through the
        // local reply has to come earlier.
        auto* pending = new PendingConnect{session_, call.document, *callback, std::move(reply)};
        // Registered before the handshake starts, so that on_document_gone can find and cancel it
        // from the first moment.
        session_->connecting.emplace(call.document, pending->cancellable.get());
        soup_session_websocket_connect_async(session_->soup.get(), message.get(), nullptr, nullptr,
                                             G_PRIORITY_DEFAULT, pending->cancellable.get(), &on_connected,
                                             pending);
        return true;
    }
    if (command == "send") {
        auto id = required_arg<std::uint32_t>(call, "id");
        auto message = required_arg<Json>(call, "message");
        if (!id || !message) {
            reply.reject(!id ? id.error() : message.error());
            return true;
        }
        auto outgoing = read_message(*message);
        if (!outgoing) {
            reply.reject(invalid_args(call.command, "message", outgoing.error()));
            return true;
        }
        // on_closed and the table's own removal drop the entry, so an id the page still holds
        // after a close ends in this rejection.
        auto socket = session_->resources->get_as<Socket>(*id);
        if (!socket) {
            reply.reject("no socket with id " + std::to_string(*id));
            return true;
        }
        // Success means that libsoup has accepted the message for sending, not that the peer has
        // received it.
        if (auto sent = socket->send(*outgoing); !sent)
            reply.reject(sent.error());
        else
            reply.resolve(nullptr);
        return true;
    }
    return false;
}

} // namespace velmor::platform
