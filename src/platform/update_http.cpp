/*
 * Fetches one https URL into memory while the calling thread blocks, turning libsoup's
 * asynchronous calls into a sequence of waits. https_get vets the URL, then builds an Exchange,
 * whose run() sends the message and reads the body chunk by chunk. For each step, wait() turns the
 * private context until the step's callback has stored its result and called finish_step(). One
 * timer slot serves the phases in turn: the connection, the response headers, then every read.
 */
#include "platform/update_http.h"

#include "platform/gobject_ptr.h"
#include "platform/http_bridge_common.h"
#include "platform/update_manifest.h"

#include <libsoup/soup.h>

namespace velmor::platform {
namespace {

// Upper bound of one read; a read may return less, so the cap check and the observer work with the
// size actually received.
constexpr gsize kChunkBytes = 256 * 1024;

// Rounds down: 1.5 MiB reads as "1 MiB".
std::string mebibytes(std::uint64_t bytes) {
    return std::to_string(bytes / (1024 * 1024)) + " MiB";
}

// 30000 ms becomes "30 s"; 1500 ms is no whole number of seconds and stays "1500 ms".
std::string seconds(std::chrono::milliseconds duration) {
    auto ms = duration.count();
    return ms % 1000 == 0 ? std::to_string(ms / 1000) + " s" : std::to_string(ms) + " ms";
}

// One GET on a main context of its own, driven by the calling thread until it ends. A timer that
// fires cancels the exchange; the time-out's text then replaces the cancellation's.
class Exchange {
  public:
    // Keeps references to both arguments, so they must outlive the object. GIO delivers a result
    // to the context that was the thread's default when the call started; pushing this one before
    // the session exists makes wait() the place where the callbacks run. The object must be
    // destroyed on the same thread, as the destructor pops the context again.
    Exchange(const HttpGetRequest& request, const ChunkObserver& on_chunk)
        : request_(request), on_chunk_(on_chunk), context_(g_main_context_new()),
          cancellable_(g_cancellable_new()) {
        g_main_context_push_thread_default(context_);
    }

    ~Exchange() {
        // Early returns of run() leave the timer armed, and its source points at this object.
        disarm();
        // Everything of the session goes while its context is still the thread's default.
        chunk_.reset();
        stream_.reset();
        message_.reset();
        session_.reset();
        // Lets the session's pending sources run out before the context goes.
        while (g_main_context_pending(context_)) {
            g_main_context_iteration(context_, FALSE);
        }
        g_main_context_pop_thread_default(context_);
        g_main_context_unref(context_);
    }

    Exchange(const Exchange&) = delete;
    Exchange& operator=(const Exchange&) = delete;

    // Meant for one call per Exchange. A status outside 200..299 is returned as a value with an
    // empty body, not as an error, so the caller has to look at the status.
    std::expected<HttpGetResponse, std::string> run(GUri* uri) {
        auto trust = TlsTrust::create(request_.extra_ca_pem);
        if (!trust) {
            return std::unexpected(trust.error());
        }
        session_.reset(soup_session_new());
        message_.reset(soup_message_new_from_uri("GET", uri));
        soup_message_headers_replace(soup_message_get_request_headers(message_.get()), "Accept",
                                     request_.accept.c_str());
        trust->watch(message_.get());
        // Connected before the send because the connection is made during it; the handler then
        // swaps the connect limit for the idle limit.
        g_signal_connect(message_.get(), "network-event", G_CALLBACK(&Exchange::on_network_event), this);
        arm(request_.limits.connect_timeout,
            "the connection timed out after " + seconds(request_.limits.connect_timeout));

        GInputStream* stream = nullptr;
        soup_session_send_async(session_.get(), message_.get(), G_PRIORITY_DEFAULT, cancellable_.get(),
                                &Exchange::on_sent, this);
        if (auto sent = wait(); !sent) {
            return std::unexpected(sent.error());
        }
        stream = stream_.get();

        HttpGetResponse response;
        response.status = soup_message_get_status(message_.get());
        const char* reason = soup_message_get_reason_phrase(message_.get());
        response.reason = reason ? reason : "";
        const char* length =
            soup_message_headers_get_one(soup_message_get_response_headers(message_.get()), "Content-Length");
        if (length != nullptr) {
            response.content_length = parse_content_length(length);
        }
        if (response.status < 200 || response.status > 299) {
            return response;
        }
        const std::uint64_t cap = request_.limits.max_bytes;
        // Without a readable Content-Length this early refusal is skipped and only the running
        // check in the loop enforces the cap.
        if (response.content_length && *response.content_length > cap) {
            return std::unexpected("the download is larger than " + mebibytes(cap));
        }
        // The bytes are held once: known lengths are reserved exactly.
        response.body.reserve(response.content_length.value_or(0));
        for (;;) {
            // Armed anew for every read, so the limit bounds the silence between chunks and not
            // the whole download.
            arm(request_.limits.idle_timeout, "no data arrived for " + seconds(request_.limits.idle_timeout));
            chunk_.reset();
            g_input_stream_read_bytes_async(stream, kChunkBytes, G_PRIORITY_DEFAULT, cancellable_.get(),
                                            &Exchange::on_read, this);
            if (auto read = wait(); !read) {
                return std::unexpected(read.error());
            }
            gsize size = 0;
            const auto* data = static_cast<const std::uint8_t*>(g_bytes_get_data(chunk_.get(), &size));
            // An empty chunk without an error is the end of the stream.
            if (size == 0) {
                break;
            }
            // Checked before the append, so the body never grows past the cap. With a cap of 1000
            // and 900 bytes held, a chunk of 100 is accepted and one of 101 fails.
            if (response.body.size() + size > cap) {
                return std::unexpected("the download is larger than " + mebibytes(cap));
            }
            response.body.insert(response.body.end(), data, data + size);
            if (on_chunk_) {
                on_chunk_(size, response.content_length);
            }
        }
        disarm();
        return response;
    }

  private:
    struct BytesUnref {
        void operator()(GBytes* bytes) const { g_bytes_unref(bytes); }
    };

    // Runs the context until the pending step has called back.
    std::expected<void, std::string> wait() {
        // Resetting after the step was started loses nothing: its callback runs from an iteration
        // of the context, not from inside the starting call.
        step_done_ = false;
        step_error_.reset();
        // An iteration may dispatch only the timer or a source of the session, hence the loop.
        while (!step_done_) {
            g_main_context_iteration(context_, TRUE);
        }
        if (step_error_) {
            return std::unexpected(timed_out_ ? timeout_text_ : *step_error_);
        }
        return {};
    }

    // Replaces whatever timer is running, so at most one limit applies at a time; the text is what
    // wait() reports if this one fires.
    void arm(std::chrono::milliseconds after, std::string text) {
        disarm();
        timeout_text_ = std::move(text);
        timer_ = g_timeout_source_new(static_cast<guint>(after.count()));
        g_source_set_callback(timer_, &Exchange::on_timeout, this, nullptr);
        g_source_attach(timer_, context_);
    }

    void disarm() {
        if (timer_ != nullptr) {
            g_source_destroy(timer_);
            g_source_unref(timer_);
            timer_ = nullptr;
        }
    }

    void finish_step(GError* error) {
        if (error != nullptr) {
            step_error_ = take_error_text(error);
        }
        step_done_ = true;
    }

    // Only cancels; the pending step still ends through its own callback, with a cancellation
    // error. wait() therefore returns after the operation is over, and no callback is left to
    // reach a destroyed Exchange. The reference is dropped here and the pointer cleared so that
    // disarm() does not release it a second time.
    static gboolean on_timeout(gpointer data) {
        auto& self = *static_cast<Exchange*>(data);
        self.timed_out_ = true;
        g_cancellable_cancel(self.cancellable_.get());
        g_source_unref(self.timer_);
        self.timer_ = nullptr;
        return G_SOURCE_REMOVE;
    }

    static void on_network_event(SoupMessage*, GSocketClientEvent event, GIOStream*, gpointer data) {
        auto& self = *static_cast<Exchange*>(data);
        // From here the server has the idle limit to answer with its headers.
        if (event == G_SOCKET_CLIENT_COMPLETE) {
            self.arm(self.request_.limits.idle_timeout,
                     "no data arrived for " + seconds(self.request_.limits.idle_timeout));
        }
    }

    static void on_sent(GObject* source, GAsyncResult* result, gpointer data) {
        auto& self = *static_cast<Exchange*>(data);
        GError* error = nullptr;
        self.stream_.reset(soup_session_send_finish(SOUP_SESSION(source), result, &error));
        self.finish_step(error);
    }

    static void on_read(GObject* source, GAsyncResult* result, gpointer data) {
        auto& self = *static_cast<Exchange*>(data);
        GError* error = nullptr;
        self.chunk_.reset(g_input_stream_read_bytes_finish(G_INPUT_STREAM(source), result, &error));
        self.finish_step(error);
    }

    const HttpGetRequest& request_;
    const ChunkObserver& on_chunk_;
    GMainContext* context_;
    GObjectPtr<GCancellable> cancellable_;
    GObjectPtr<SoupSession> session_;
    GObjectPtr<SoupMessage> message_;
    GObjectPtr<GInputStream> stream_;
    std::unique_ptr<GBytes, BytesUnref> chunk_;
    // Holds a reference of its own; null while no timer is armed.
    GSource* timer_ = nullptr;
    std::string timeout_text_;
    // Not reset once set, as a cancelled exchange is not resumed.
    bool timed_out_ = false;
    bool step_done_ = false;
    std::optional<std::string> step_error_;
};

} // namespace

std::expected<HttpGetResponse, std::string> https_get(const HttpGetRequest& request,
                                                      const ChunkObserver& on_chunk) {
    GUriPtr uri(g_uri_parse(request.url.c_str(), static_cast<GUriFlags>(SOUP_HTTP_URI_FLAGS), nullptr),
                g_uri_unref);
    // The scheme is compared without regard to case, so "HTTPS" passes; a URL that cannot be
    // parsed or has an empty host gets the same error.
    if (!uri || g_ascii_strcasecmp(g_uri_get_scheme(uri.get()), "https") != 0 || !g_uri_get_host(uri.get()) ||
        !*g_uri_get_host(uri.get())) {
        return std::unexpected("not an https URL: " + request.url);
    }
    if (g_uri_get_userinfo(uri.get()) != nullptr) {
        return std::unexpected(std::string("an update URL may carry no credentials"));
    }
    Exchange exchange(request, on_chunk);
    return exchange.run(uri.get());
}

} // namespace velmor::platform
