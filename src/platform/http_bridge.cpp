#include "http_bridge.h"

#include "app.h"
#include "cookie_file.h"
#include "dev_ca.h"
#include "fetch_rules.h"
#include "http_bridge_body.h"
#include "http_bridge_common.h"
#include "uri.h"

#include <array>
#include <set>
#include <utility>
#include <vector>

namespace velmor::platform {
namespace {

constexpr int kMaxRedirects = 20;
// HTTP/1.1 carries one request at a time on a connection: the page's requests (file chunks, a list
// of profiles with their photos) travel side by side on up to this many (libsoup's default of 2
// lets two unanswered requests hold up every later one).
constexpr int kMaxConnectionsPerHost = 16;
constexpr const char* kCancelled = "Request cancelled";

bool is_redirect(guint status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

bool same_origin(GUri* a, GUri* b) {
    auto effective_port = [](GUri* uri) {
        int port = g_uri_get_port(uri);
        return port > 0 ? port : default_port(g_uri_get_scheme(uri)); // GLib lower-cases the scheme
    };
    return g_ascii_strcasecmp(g_uri_get_scheme(a), g_uri_get_scheme(b)) == 0 &&
           g_ascii_strcasecmp(g_uri_get_host(a), g_uri_get_host(b)) == 0 &&
           effective_port(a) == effective_port(b);
}

std::string uri_text(GUri* uri) {
    gchar* text = g_uri_to_string(uri);
    std::string out(text);
    g_free(text);
    return out;
}

// Answers that carry no body whatever their head says.
bool never_has_body(guint status, bool answers_head) {
    return answers_head || status == 204 || status == 304;
}

// Whether the response can carry no body bytes: the page may then never read it.
bool body_is_empty(SoupMessage* message, const std::string& method) {
    if (never_has_body(soup_message_get_status(message), method == "HEAD"))
        return true;
    SoupMessageHeaders* headers = soup_message_get_response_headers(message);
    return soup_message_headers_get_encoding(headers) == SOUP_ENCODING_CONTENT_LENGTH &&
           soup_message_headers_get_content_length(headers) == 0;
}

// "got-headers": libsoup reads no body of a 204 or 304 or of an answer to HEAD, yet takes one that
// gives no length for a body ending with the connection when it decides on keeping the connection,
// and closes it. Such an answer is declared bodiless, so that its connection stays for the next request.
void keep_bodiless_connection(SoupMessage* message, gpointer) {
    SoupMessageHeaders* headers = soup_message_get_response_headers(message);
    bool bodiless = never_has_body(soup_message_get_status(message),
                                   soup_message_get_method(message) == SOUP_METHOD_HEAD);
    if (bodiless && soup_message_headers_get_encoding(headers) == SOUP_ENCODING_EOF)
        soup_message_headers_set_encoding(headers, SOUP_ENCODING_NONE);
}

// Finishes a response body nobody needs to read, which hands its connection back to the session:
// read to its end first, since a body closed unread leaves the connection unfit for another request.
void finish_body(GObjectPtr<GInputStream> stream) {
    g_input_stream_skip_async(
        stream.release(), 1, G_PRIORITY_DEFAULT, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer) {
            g_input_stream_skip_finish(G_INPUT_STREAM(source), result, nullptr);
            g_input_stream_close_async(
                G_INPUT_STREAM(source), G_PRIORITY_DEFAULT, nullptr,
                [](GObject* source, GAsyncResult* result, gpointer) {
                    g_input_stream_close_finish(G_INPUT_STREAM(source), result, nullptr);
                    g_object_unref(source);
                },
                nullptr);
        },
        nullptr);
}

// The length of the body the page reads, as the response head declares it; 0 when it declares
// none, or only the length of a content coding that the session decodes.
gsize declared_length(SoupMessage* message) {
    SoupMessageHeaders* headers = soup_message_get_response_headers(message);
    if (soup_message_headers_get_encoding(headers) != SOUP_ENCODING_CONTENT_LENGTH)
        return 0;
    const char* coding = soup_message_headers_get_one(headers, "Content-Encoding");
    if (coding != nullptr && g_ascii_strcasecmp(coding, "identity") != 0)
        return 0;
    return gsize(soup_message_headers_get_content_length(headers));
}

using GBytesPtr = std::unique_ptr<GBytes, decltype(&g_bytes_unref)>;

// The body's bytes as GBytes without a copy; none when it is empty.
GBytesPtr bytes_of(Bytes body) {
    if (body.empty())
        return GBytesPtr(nullptr, g_bytes_unref);
    auto* owned = new Bytes(std::move(body));
    return GBytesPtr(
        g_bytes_new_with_free_func(
            owned->data(), owned->size(), [](gpointer p) { delete static_cast<Bytes*>(p); }, owned),
        g_bytes_unref);
}

// Keeps the object alive until an async callback has run.
template <class T> struct Holder { std::shared_ptr<T> object; };

} // namespace

struct HttpBridge::Session {
    GObjectPtr<SoupSession> soup;
    TlsTrust trust;
    ResourceTable* resources = nullptr;
    // The newest libsoup connections that have carried a response head (ids only grow): a request
    // dropped unanswered on one of them is sent once more. An id that falls out only loses that.
    std::set<guint64> answered_connections;

    void note_answered(guint64 connection) {
        if (answered_connections.insert(connection).second && answered_connections.size() > kAnsweredKept)
            answered_connections.erase(answered_connections.begin());
    }
    static constexpr std::size_t kAnsweredKept = 256;
};

namespace {

using Headers = HeaderPairs;

// A response body being read by the page, read ahead of it.
class FetchBody final : public Resource {
  public:
    FetchBody(std::shared_ptr<HttpBridge::Session> session, GObjectPtr<SoupMessage> message,
              GObjectPtr<GInputStream> stream)
        : session_(std::move(session)), message_(std::move(message)),
          body_(std::make_shared<BodyReadAhead>(std::move(stream), BodyReadAhead::Limits{},
                                                declared_length(message_.get()))) {
        body_->start();
    }

    void set_id(ResourceId id) { id_ = id; }

    void read(Reply reply) {
        body_->read([session = session_, id = id_, reply = std::move(reply)](
                        std::expected<BodyReadAhead::Piece, std::string> piece) mutable {
            if (!piece) {
                reply.reject(piece.error());
                session->resources->close(id);
                return;
            }
            // The body is freed on its last read.
            if (piece->done)
                session->resources->close(id);
            reply.resolve_binary(std::move(piece->data), piece->done);
        });
    }

    void close() override { body_->cancel(); }

  private:
    std::shared_ptr<HttpBridge::Session> session_;
    GObjectPtr<SoupMessage> message_;
    std::shared_ptr<BodyReadAhead> body_;
    ResourceId id_ = 0;
};

// One request from the page: sent at once, redirects followed here hop by hop.
class FetchRequest final : public Resource, public std::enable_shared_from_this<FetchRequest> {
  public:
    FetchRequest(std::shared_ptr<HttpBridge::Session> session, const IpcCall& call, GUriPtr uri,
                 std::string method, Headers headers, Bytes body)
        : session_(std::move(session)), document_(call.document), method_(std::move(method)),
          headers_(std::move(headers)), body_(bytes_of(std::move(body))), origin_(std::move(uri)),
          current_(nullptr, g_uri_unref), cancellable_(g_cancellable_new()) {
        scope_call_.command = call.command;
        scope_call_.scope = call.scope;
        current_.reset(g_uri_ref(origin_.get()));
    }

    ~FetchRequest() override {
        if (timeout_)
            g_source_remove(timeout_);
    }

    void set_id(ResourceId id) { id_ = id; }

    void start(std::optional<guint> timeout_ms) {
        if (timeout_ms)
            timeout_ = g_timeout_add(*timeout_ms, &FetchRequest::on_timeout, this);
        send_hop();
    }

    // fetch_send: answered with the response head once it is known.
    void await_response(Reply reply) {
        if (pending_send_) {
            reply.reject("this request is already being awaited");
            return;
        }
        pending_send_ = std::move(reply);
        if (state_ != State::Running)
            answer_send();
    }

    void cancel() {
        if (state_ == State::Running || state_ == State::Done) {
            state_ = State::Cancelled;
            error_ = kCancelled;
            response_stream_.reset();
            g_cancellable_cancel(cancellable_.get());
        }
        if (pending_send_)
            answer_send();
    }

    // Closed by the page or with its document: a pending send is answered like a cancel.
    void close() override {
        if (state_ == State::Running)
            g_cancellable_cancel(cancellable_.get());
        state_ = State::Cancelled;
        error_ = kCancelled;
        response_stream_.reset();
        if (pending_send_) {
            Reply reply = std::move(*pending_send_);
            pending_send_.reset();
            reply.reject(error_);
        }
    }

  private:
    enum class State { Running, Done, Failed, Cancelled };

    void send_hop() {
        message_.reset(soup_message_new_from_uri(method_.c_str(), current_.get()));
        // libsoup gives a request of a method that is not idempotent a connection of its own, a TLS
        // handshake for every POST; like a browser's fetch, every request takes an idle one.
        auto flags = SoupMessageFlags(SOUP_MESSAGE_NO_REDIRECT | SOUP_MESSAGE_IDEMPOTENT);
        if (std::exchange(new_connection_, false))
            flags = SoupMessageFlags(flags | SOUP_MESSAGE_NEW_CONNECTION);
        soup_message_add_flags(message_.get(), flags);
        SoupMessageHeaders* request_headers = soup_message_get_request_headers(message_.get());
        for (const auto& [name, value] : headers_)
            soup_message_headers_append(request_headers, name.c_str(), value.c_str());
        if (body_)
            soup_message_set_request_body_from_bytes(message_.get(), nullptr, body_.get());
        g_signal_connect(message_.get(), "got-headers", G_CALLBACK(keep_bodiless_connection), nullptr);
        session_->trust.watch(message_.get());
        soup_session_send_async(session_->soup.get(), message_.get(), G_PRIORITY_DEFAULT, cancellable_.get(),
                                &FetchRequest::on_sent, new Holder<FetchRequest>{shared_from_this()});
    }

    static void on_sent(GObject* source, GAsyncResult* result, gpointer data) {
        std::unique_ptr<Holder<FetchRequest>> holder(static_cast<Holder<FetchRequest>*>(data));
        FetchRequest& self = *holder->object;
        GError* error = nullptr;
        GObjectPtr<GInputStream> stream(soup_session_send_finish(SOUP_SESSION(source), result, &error));
        if (self.state_ != State::Running) {
            if (error)
                g_error_free(error);
            return;
        }
        if (!stream) {
            if (self.closed_unanswered_when_kept_alive(error)) {
                g_error_free(error);
                self.resent_ = self.new_connection_ = true;
                self.send_hop();
                return;
            }
            self.fail(take_error_text(error));
            return;
        }
        self.session_->note_answered(soup_message_get_connection_id(self.message_.get()));
        guint status = soup_message_get_status(self.message_.get());
        const char* location =
            soup_message_headers_get_one(soup_message_get_response_headers(self.message_.get()), "Location");
        if (is_redirect(status) && location) {
            self.follow(status, location);
            return;
        }
        if (body_is_empty(self.message_.get(), self.method_)) {
            finish_body(std::move(stream));
            stream.reset(g_memory_input_stream_new());
        }
        self.state_ = State::Done;
        self.response_stream_ = std::move(stream);
        self.clear_timeout();
        if (self.pending_send_)
            self.answer_send();
    }

    // The host closed a kept-alive connection that it had answered on before, without a word of an
    // answer to this request: it most likely never took it, and the request is sent once more on a
    // new connection, as a browser does.
    bool closed_unanswered_when_kept_alive(const GError* error) const {
        return !resent_ && error != nullptr &&
               (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_PARTIAL_INPUT) ||
                g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CONNECTION_CLOSED)) &&
               soup_message_get_status(message_.get()) == SOUP_STATUS_NONE &&
               session_->answered_connections.contains(soup_message_get_connection_id(message_.get()));
    }

    // Every hop is admitted like the first URL and must stay on its origin, so the page's
    // credentials never reach another host.
    void follow(guint status, const char* location) {
        GError* error = nullptr;
        GUriPtr next(g_uri_parse_relative(current_.get(), location,
                                          static_cast<GUriFlags>(SOUP_HTTP_URI_FLAGS), &error),
                     g_uri_unref);
        if (!next) {
            fail(take_error_text(error));
            return;
        }
        std::string next_text = uri_text(next.get());
        if (++hops_ > kMaxRedirects) {
            fail("too many redirects");
            return;
        }
        auto admitted = admit_url(scope_call_, next_text);
        if (!admitted) {
            fail(admitted.error());
            return;
        }
        if (!same_origin(origin_.get(), next.get())) {
            fail("redirect to another origin refused: " + next_text);
            return;
        }
        bool to_get =
            (status == 303 && method_ != "HEAD") || ((status == 301 || status == 302) && method_ == "POST");
        if (to_get) {
            method_ = "GET";
            body_.reset();
            std::erase_if(headers_, [](const auto& header) {
                return g_ascii_strcasecmp(header.first.c_str(), "Content-Type") == 0 ||
                       g_ascii_strcasecmp(header.first.c_str(), "Content-Length") == 0;
            });
        }
        current_ = std::move(next);
        send_hop();
    }

    void fail(std::string text) {
        state_ = State::Failed;
        error_ = std::move(text);
        clear_timeout();
        if (pending_send_)
            answer_send();
    }

    void clear_timeout() {
        if (timeout_)
            g_source_remove(timeout_);
        timeout_ = 0;
    }

    static gboolean on_timeout(gpointer data) {
        auto& self = *static_cast<FetchRequest*>(data);
        self.timeout_ = 0;
        if (self.state_ == State::Running) {
            self.fail("connection timed out");
            g_cancellable_cancel(self.cancellable_.get());
        }
        return G_SOURCE_REMOVE;
    }

    void answer_send() {
        Reply reply = std::move(*pending_send_);
        pending_send_.reset();
        auto keep = shared_from_this();
        session_->resources->take(id_);
        if (state_ != State::Done) {
            reply.reject(error_);
            return;
        }
        Json headers = Json::array();
        SoupMessageHeadersIter iter;
        soup_message_headers_iter_init(&iter, soup_message_get_response_headers(message_.get()));
        const char* name = nullptr;
        const char* value = nullptr;
        while (soup_message_headers_iter_next(&iter, &name, &value))
            if (!is_forbidden_response_header(name))
                headers.push_back(Json::array({name, value}));
        const char* reason = soup_message_get_reason_phrase(message_.get());
        Json head = {{"status", soup_message_get_status(message_.get())},
                     {"statusText", reason ? reason : ""},
                     {"url", uri_text(current_.get())},
                     {"headers", std::move(headers)}};
        auto body = std::make_shared<FetchBody>(
            session_, GObjectPtr<SoupMessage>(g_object_ref(message_.get())), std::move(response_stream_));
        ResourceId body_id = session_->resources->add(document_, body);
        body->set_id(body_id);
        head["rid"] = body_id;
        reply.resolve(std::move(head));
    }

    std::shared_ptr<HttpBridge::Session> session_;
    DocumentId document_;
    IpcCall scope_call_;
    std::string method_;
    Headers headers_;
    GBytesPtr body_; // sent again on every hop that keeps it, never copied
    GUriPtr origin_;
    GUriPtr current_;
    GObjectPtr<GCancellable> cancellable_;
    GObjectPtr<SoupMessage> message_;
    GObjectPtr<GInputStream> response_stream_;
    ResourceId id_ = 0;
    int hops_ = 0;
    bool resent_ = false;         // sent once more after a kept-alive connection closed unanswered
    bool new_connection_ = false; // the next hop opens a connection of its own
    guint timeout_ = 0;
    State state_ = State::Running;
    std::string error_;
    std::optional<Reply> pending_send_;
};

struct FetchConfig {
    std::string method;
    std::string url;
    Headers headers;
    std::optional<guint> connect_timeout_ms;
};

std::expected<FetchConfig, std::string> read_fetch_config(const IpcCall& call) {
    auto config = required_arg<Json>(call, "clientConfig");
    if (!config)
        return std::unexpected(config.error());
    auto bad = [&](const std::string& text) {
        return std::unexpected(invalid_args(call.command, "clientConfig", text));
    };
    if (!config->is_object())
        return bad("expected an object");
    FetchConfig out;
    auto method = config->find("method");
    auto url = config->find("url");
    if (method == config->end() || !method->is_string())
        return bad("`method` must be a text");
    if (url == config->end() || !url->is_string())
        return bad("`url` must be a text");
    out.method = method->get<std::string>();
    out.url = url->get<std::string>();
    if (!is_http_token(out.method))
        return bad("`method` is not an HTTP method");
    if (is_forbidden_method(out.method))
        return bad("`method` " + out.method + " is forbidden");
    if (auto headers = config->find("headers"); headers != config->end()) {
        auto pairs = read_header_pairs(*headers);
        if (!pairs)
            return bad(pairs.error());
        // Dropped without a word, as a browser's fetch drops them.
        std::erase_if(*pairs, [](const auto& header) {
            return is_forbidden_request_header(header.first, header.second);
        });
        out.headers = std::move(*pairs);
    }
    if (auto timeout = config->find("connectTimeout"); timeout != config->end() && !timeout->is_null()) {
        if (!timeout->is_number_integer() || timeout->get<std::int64_t>() < 0 ||
            timeout->get<std::int64_t>() > G_MAXUINT)
            return bad("`connectTimeout` must be a count of milliseconds");
        out.connect_timeout_ms = static_cast<guint>(timeout->get<std::int64_t>());
    }
    return out;
}

} // namespace

HttpBridge::HttpBridge() : HttpBridge(Options{{}, dev_ca_pem()}) {}
HttpBridge::HttpBridge(Options options) : options_(std::move(options)) {}
HttpBridge::~HttpBridge() = default;

std::expected<void, std::string> HttpBridge::initialize(App& app) {
    if (options_.cookie_file.empty())
        options_.cookie_file = default_cookie_file(app.context().identifier);
    return attach(app.resources());
}

std::expected<void, std::string> HttpBridge::attach(ResourceTable& resources) {
    auto trust = TlsTrust::create(options_.extra_ca_pem);
    if (!trust)
        return std::unexpected(trust.error());
    auto jar = open_cookie_file(options_.cookie_file);
    if (!jar)
        return std::unexpected(jar.error());
    session_ = std::make_shared<Session>(Session{GObjectPtr<SoupSession>(soup_session_new_with_options(
                                                     "max-conns-per-host", kMaxConnectionsPerHost, nullptr)),
                                                 std::move(*trust),
                                                 &resources,
                                                 {}});
    soup_session_add_feature(session_->soup.get(), SOUP_SESSION_FEATURE(*jar));
    g_object_unref(*jar);
    return {};
}

bool HttpBridge::handle(const std::string& command, IpcCall& call, Reply& reply) {
    auto rid = [&]() { return required_arg<std::uint32_t>(call, "rid"); };
    if (command == "fetch") {
        auto config = read_fetch_config(call);
        if (!config) {
            reply.reject(config.error());
            return true;
        }
        auto uri = admit_url(call, config->url);
        if (!uri) {
            reply.reject(uri.error());
            return true;
        }
        auto request = std::make_shared<FetchRequest>(session_, call, std::move(*uri), config->method,
                                                      std::move(config->headers), std::move(call.body));
        ResourceId id = session_->resources->add(call.document, request);
        request->set_id(id);
        request->start(config->connect_timeout_ms);
        reply.resolve(id);
        return true;
    }
    if (command == "fetch_send" || command == "fetch_cancel" || command == "fetch_read_body" ||
        command == "fetch_cancel_body") {
        auto id = rid();
        if (!id) {
            reply.reject(id.error());
            return true;
        }
        if (command == "fetch_cancel_body") {
            session_->resources->close(*id);
            reply.resolve(nullptr);
            return true;
        }
        if (command == "fetch_read_body") {
            if (auto body = session_->resources->get_as<FetchBody>(*id))
                body->read(std::move(reply));
            else
                reply.reject("no response body with rid " + std::to_string(*id));
            return true;
        }
        auto request = session_->resources->get_as<FetchRequest>(*id);
        if (command == "fetch_cancel") {
            if (request)
                request->cancel();
            reply.resolve(nullptr);
            return true;
        }
        if (request)
            request->await_response(std::move(reply));
        else
            reply.reject("no request with rid " + std::to_string(*id));
        return true;
    }
    return false;
}

} // namespace velmor::platform
