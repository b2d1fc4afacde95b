// What the bridge tests share: a TLS test server on 127.0.0.1 with the development CA's server
// certificate, a listener that only counts connections, and calls answered on the main loop.
#pragma once

#include "main_loop_test_support.h"
#include "platform/gobject_ptr.h"
#include "platform/ipc.h"
#include "recorded_answer.h"

#include <chrono>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <libsoup/soup.h>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace velmor::platform::testing {

// A file that cannot be opened gives an empty string rather than a test failure, so a wrong path
// shows up later, where the text is used.
inline std::string read_file(const char* path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Has the service listen on 127.0.0.1 at a free port; the port.
inline int listen_on_loopback(GSocketService* service) {
    GObjectPtr<GInetAddress> loopback(g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4));
    // Port 0 lets the system pick a free port, so tests running side by side do not collide. The
    // chosen one is read back from `bound`.
    GObjectPtr<GSocketAddress> address(g_inet_socket_address_new(loopback.get(), 0));
    GSocketAddress* bound = nullptr;
    GError* error = nullptr;
    // EXPECT rather than ASSERT, because gtest's fatal assertions need a function that returns
    // void. After a failure the code goes on and returns port 0.
    EXPECT_TRUE(g_socket_listener_add_address(G_SOCKET_LISTENER(service), address.get(), G_SOCKET_TYPE_STREAM,
                                              G_SOCKET_PROTOCOL_TCP, nullptr, &bound, &error))
        << take_error_text(error);
    int port = bound ? g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(bound)) : 0;
    if (bound)
        g_object_unref(bound);
    return port;
}

// A listener that accepts TCP connections and only counts them; with `hold_open` it keeps them open
// without a word (a TLS handshake with it never ends).
class ConnectionCounter {
  public:
    // The initializers rely on the order of the members: `service_` has to exist before `port_` is
    // filled by listening on it. Connections are accepted by the main loop, so a client that
    // connects before the handler is attached waits until the loop runs, and counts only then.
    explicit ConnectionCounter(bool hold_open = false)
        : service_(g_socket_service_new()), port_(listen_on_loopback(service_.get())), hold_open_(hold_open) {
        g_signal_connect(service_.get(), "incoming", G_CALLBACK(&ConnectionCounter::on_incoming), this);
        g_socket_service_start(service_.get());
    }
    ~ConnectionCounter() {
        // The handler carries a raw `this`, so it is detached first. Stopping the service only
        // ends accepting; closing the listener is what gives up the port.
        g_signal_handlers_disconnect_by_data(service_.get(), this);
        g_socket_service_stop(service_.get());
        g_socket_listener_close(G_SOCKET_LISTENER(service_.get()));
    }
    int port() const { return port_; }
    int connections() const { return connections_; }

  private:
    static gboolean on_incoming(GSocketService*, GSocketConnection* connection, GObject*, gpointer data) {
        auto& self = *static_cast<ConnectionCounter*>(data);
        ++self.connections_;
        if (self.hold_open_) {
            // The service drops its own reference after the signal, which would close the
            // connection. The extra reference keeps it open for as long as the counter lives.
            self.held_.emplace_back(G_SOCKET_CONNECTION(g_object_ref(connection)));
        }
        // TRUE ends the signal emission here, FALSE lets it go on; the count is raised either way.
        return self.hold_open_ ? TRUE : FALSE;
    }
    GObjectPtr<GSocketService> service_;
    int port_ = 0;
    int connections_ = 0;
    bool hold_open_ = false;
    std::vector<GObjectPtr<GSocketConnection>> held_;
};

// A TLS server on 127.0.0.1 that keeps the head of every request exactly as it arrived and answers
// each with 204, closing the connection.
class RawTlsServer {
  public:
    // Only the listening socket is set up here. TLS starts per connection in on_incoming, and
    // on_read collects the bytes until a head is complete. A missing certificate is reported as a
    // failure without ending the test.
    RawTlsServer() {
        GError* error = nullptr;
        certificate_.reset(
            g_tls_certificate_new_from_files(VELMOR_DEV_SERVER_CERT, VELMOR_DEV_SERVER_KEY, &error));
        EXPECT_NE(certificate_, nullptr) << (error ? error->message : "");
        port_ = listen_on_loopback(service_.get());
        g_signal_connect(service_.get(), "incoming", G_CALLBACK(&RawTlsServer::on_incoming), this);
        g_socket_service_start(service_.get());
    }
    ~RawTlsServer() {
        g_signal_handlers_disconnect_by_data(service_.get(), this);
        g_socket_service_stop(service_.get());
        g_socket_listener_close(G_SOCKET_LISTENER(service_.get()));
        // Clients still waiting for bytes have a read pending that points at their buffer, so
        // those reads are cancelled before the members are destroyed.
        for (auto& client : clients_)
            g_cancellable_cancel(client->cancellable.get());
    }
    int port() const { return port_; }
    std::string url(const std::string& path) const {
        return "https://127.0.0.1:" + std::to_string(port_) + path;
    }
    // The request heads received so far, up to and with the blank line.
    const std::vector<std::string>& heads() const { return heads_; }

  private:
    // The state of one connection while its head is read. The pending read holds pointers to this
    // object and its buffer, so it must not move; the vector therefore stores unique_ptr, whose
    // targets stay put when it grows.
    struct Client {
        RawTlsServer* server = nullptr;
        GObjectPtr<GIOStream> stream;
        GObjectPtr<GCancellable> cancellable{g_cancellable_new()};
        std::string received;
        char buffer[4096];
    };

    static gboolean on_incoming(GSocketService*, GSocketConnection* connection, GObject*, gpointer data) {
        auto& self = *static_cast<RawTlsServer*>(data);
        auto client = std::make_unique<Client>();
        client->server = &self;
        client->stream.reset(
            g_tls_server_connection_new(G_IO_STREAM(connection), self.certificate_.get(), nullptr));
        // The first read also drives the TLS handshake. Its callback comes from a later turn of
        // the main loop, so storing the client after this call is early enough.
        read_more(*client);
        self.clients_.push_back(std::move(client));
        return TRUE;
    }
    static void read_more(Client& client) {
        g_input_stream_read_async(g_io_stream_get_input_stream(client.stream.get()), client.buffer,
                                  sizeof client.buffer, G_PRIORITY_DEFAULT, client.cancellable.get(),
                                  &RawTlsServer::on_read, &client);
    }
    static void on_read(GObject* source, GAsyncResult* result, gpointer data) {
        // The result is checked before `data` is touched: a read cancelled by the destructor
        // reports here when its Client is already gone.
        gssize size = g_input_stream_read_finish(G_INPUT_STREAM(source), result, nullptr);
        if (size <= 0)
            return; // closed, failed or cancelled with the server
        auto& client = *static_cast<Client*>(data);
        client.received.append(client.buffer, static_cast<std::size_t>(size));
        // The search covers everything received so far, so a blank line split between two reads is
        // still found. With "GET / HTTP/1.1\r\n\r" in the first read and "\n" in the second, the
        // first finds nothing and the second finds the end.
        auto end = client.received.find("\r\n\r\n");
        if (end == std::string::npos) {
            read_more(client);
            return;
        }
        // The 4 is the length of the "\r\n\r\n" itself. Bytes behind it, such as a request body,
        // are left out of the head.
        client.server->heads_.push_back(client.received.substr(0, end + 4));
        static constexpr std::string_view kAnswer = "HTTP/1.1 204 No Content\r\nConnection: close\r\n\r\n";
        g_output_stream_write_all(g_io_stream_get_output_stream(client.stream.get()), kAnswer.data(),
                                  kAnswer.size(), nullptr, nullptr, nullptr);
        // No further read is started, so one connection yields at most one head.
        g_io_stream_close(client.stream.get(), nullptr, nullptr);
    }

    GObjectPtr<GSocketService> service_{g_socket_service_new()};
    GObjectPtr<GTlsCertificate> certificate_;
    // Answered clients stay here too, until the server is destroyed.
    std::vector<std::unique_ptr<Client>> clients_;
    std::vector<std::string> heads_;
    int port_ = 0;
};

// A TLS server on 127.0.0.1 (the certificate also names localhost).
class TlsServer {
  public:
    TlsServer() {
        GError* error = nullptr;
        GObjectPtr<GTlsCertificate> certificate(
            g_tls_certificate_new_from_files(VELMOR_DEV_SERVER_CERT, VELMOR_DEV_SERVER_KEY, &error));
        EXPECT_NE(certificate, nullptr) << (error ? error->message : "");
        // The server keeps its own reference to the certificate, so the local pointer may go at
        // the end of the constructor.
        server_.reset(soup_server_new("tls-certificate", certificate.get(), nullptr));
        GObjectPtr<GInetAddress> loopback(g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4));
        GObjectPtr<GSocketAddress> address(g_inet_socket_address_new(loopback.get(), 0));
        EXPECT_TRUE(soup_server_listen(server_.get(), address.get(), SOUP_SERVER_LISTEN_HTTPS, &error))
            << (error ? error->message : "");
        // Listening on port 0 leaves the real port to be asked for. The list and its URIs belong
        // to the caller, hence the full free.
        GSList* uris = soup_server_get_uris(server_.get());
        port_ = g_uri_get_port(static_cast<GUri*>(uris->data));
        g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
    }
    ~TlsServer() { soup_server_disconnect(server_.get()); }

    SoupServer* get() const { return server_.get(); }
    int port() const { return port_; }
    std::string url(const std::string& path, const char* host = "127.0.0.1",
                    const char* scheme = "https") const {
        return std::string(scheme) + "://" + host + ":" + std::to_string(port_) + path;
    }

    using Handler = std::function<void(SoupServerMessage*)>;
    void on(const std::string& path, Handler handler) {
        // libsoup takes a plain function and a pointer, so the handler is moved to the heap and
        // called through a captureless lambda. The server owns it from here and deletes it through
        // the destroy callback when the handler is removed or the server goes away. Whatever the
        // handler captures by reference has to live as long as the server can still call it.
        auto* owned = new Handler(std::move(handler));
        soup_server_add_handler(
            server_.get(), path.c_str(),
            [](SoupServer*, SoupServerMessage* message, const char*, GHashTable*, gpointer data) {
                (*static_cast<Handler*>(data))(message);
            },
            owned, [](gpointer data) { delete static_cast<Handler*>(data); });
    }

  private:
    GObjectPtr<SoupServer> server_;
    int port_ = 0;
};

// The CA certificate as text, for clients that need to trust the servers above.
inline std::string dev_ca() {
    return read_file(VELMOR_DEV_CA_CERT);
}

} // namespace velmor::platform::testing
