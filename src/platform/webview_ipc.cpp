// The WebKit end of the IPC bridge. A script message is routed and its page promise answered on
// the main thread with {ok: true, value}, {ok: true, binary: true, value: {bytes: <Base64> |
// body: <token>, done}} or {ok: false, error}. Small bodies ride in the message as Base64; a
// message whose "b" is a byte count is answered {ok: true, body: <token>}, the page sends the bytes
// to the byte path of the asset scheme under that token, and the call is routed and answered
// there, in the response. A larger binary result waits under its token until the page fetches it.
#include "platform/app_impl.h"
#include "platform/scheme_response.h"

#include <cmath>

namespace velmor::platform {

namespace {

using JscValuePtr = GObjectPtr<JSCValue>;

// A text taken whole (a NUL inside stays).
std::string text_of(JSCValue* value) {
    GBytes* bytes = jsc_value_to_string_as_bytes(value);
    gsize size = 0;
    const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
    std::string text(data != nullptr ? data : "", size);
    g_bytes_unref(bytes);
    return text;
}

// A text property taken whole, or the empty text when it is not a text.
std::string string_property(JSCValue* object, const char* name) {
    JscValuePtr value(jsc_value_object_get_property(object, name));
    return value && jsc_value_is_string(value.get()) ? text_of(value.get()) : std::string();
}

// "b" of a message: absent, the Base64 text of a small body, or the byte count of a body that
// follows through the byte path.
struct MessageBody {
    std::size_t awaited = 0;
    Bytes bytes;
    bool malformed = false;
};

MessageBody message_body(JSCValue* message) {
    JscValuePtr value(jsc_value_object_get_property(message, "b"));
    if (!value || jsc_value_is_undefined(value.get())) {
        return {};
    }
    if (jsc_value_is_string(value.get())) {
        auto bytes = decode_inline_bytes(text_of(value.get()));
        return bytes ? MessageBody{0, std::move(*bytes), false} : MessageBody{0, {}, true};
    }
    if (!jsc_value_is_number(value.get())) {
        return {0, {}, true};
    }
    double count = jsc_value_to_double(value.get());
    if (!(count >= 1 && count <= double(kMaxIpcBodyBytes)) || std::floor(count) != count) {
        return {0, {}, true};
    }
    return {std::size_t(count), {}, false};
}

// The envelope of a binary result: small bytes ride in it as Base64, larger ones wait under a token.
Json binary_value(App::Impl& app, const IpcBytes::Owner& owner, Bytes data, bool done, std::string& error) {
    if (data.size() <= kInlineIpcBytes) {
        return Json{{"bytes", encode_inline_bytes(data)}, {"done", done}};
    }
    auto staged = app.ipc_bytes.stage(owner, std::move(data));
    if (!staged) {
        error = staged.error();
        return nullptr;
    }
    return Json{{"body", *staged}, {"done", done}};
}

// The byte path's answers are never cached.
const std::vector<std::pair<std::string, std::string>> kNotStored = {{"Cache-Control", "no-store"}};

std::string envelope_text(const OrderedJson& envelope) {
    return envelope.dump(-1, ' ', false, OrderedJson::error_handler_t::replace);
}

// An answer's envelope, made on the main thread (a binary result is staged there) and handed on
// there. Thread-safe: answers are carried to the main thread.
class EnvelopeSink : public Reply::Sink, public std::enable_shared_from_this<EnvelopeSink> {
  public:
    EnvelopeSink(App::Impl& app, IpcBytes::Owner owner) : app_(app), owner_(owner) {}

    void resolve(Json value) override { resolve_ordered(OrderedJson(std::move(value))); }

    void resolve_ordered(OrderedJson value) override {
        answer([value = std::move(value)](App::Impl&, const IpcBytes::Owner&) {
            return OrderedJson{{"ok", true}, {"value", std::move(value)}};
        });
    }

    void resolve_binary(Bytes data, bool done) override {
        answer([data = std::move(data), done](App::Impl& app, const IpcBytes::Owner& owner) mutable {
            std::string error;
            Json value = binary_value(app, owner, std::move(data), done, error);
            if (!error.empty()) {
                return OrderedJson{{"ok", false}, {"error", error}};
            }
            return OrderedJson{{"ok", true}, {"binary", true}, {"value", std::move(value)}};
        });
    }

    void reject(std::string text) override {
        answer([text = std::move(text)](App::Impl&, const IpcBytes::Owner&) {
            return OrderedJson{{"ok", false}, {"error", text}};
        });
    }

  protected:
    // On the main thread: hands the envelope's text to the page.
    virtual void deliver(const std::string& envelope) = 0;

    App::Impl& app_;

  private:
    template <class Make> void answer(Make make) {
        app_.self->run_on_main([self = shared_from_this(), make = std::move(make)]() mutable {
            self->deliver(envelope_text(make(self->app_, self->owner_)));
        });
    }

    IpcBytes::Owner owner_;
};

// Answers one page promise through the message channel's reply.
class WebKitReplySink final : public EnvelopeSink {
  public:
    WebKitReplySink(App::Impl& app, IpcBytes::Owner owner, WebKitScriptMessageReply* reply,
                    JSCContext* context)
        : EnvelopeSink(app, owner), reply_(webkit_script_message_reply_ref(reply)),
          context_(static_cast<JSCContext*>(g_object_ref(context))) {}

    ~WebKitReplySink() override {
        // Both are released on the main thread, where they were made.
        auto* reply = reply_;
        auto* context = context_;
        app_.self->run_on_main([reply, context] {
            webkit_script_message_reply_unref(reply);
            g_object_unref(context);
        });
    }

  private:
    void deliver(const std::string& envelope) override {
        JscValuePtr value(jsc_value_new_from_json(context_, envelope.c_str()));
        webkit_script_message_reply_return_value(reply_, value.get());
    }

    WebKitScriptMessageReply* reply_;
    JSCContext* context_;
};

// Answers a call that came with its body through the byte path: the envelope is the response.
class SchemeReplySink final : public EnvelopeSink {
  public:
    SchemeReplySink(App::Impl& app, IpcBytes::Owner owner, WebKitURISchemeRequest* request)
        : EnvelopeSink(app, owner), request_(WEBKIT_URI_SCHEME_REQUEST(g_object_ref(request))) {}

    ~SchemeReplySink() override {
        auto* request = request_;
        app_.self->run_on_main([request] { g_object_unref(request); });
    }

  private:
    void deliver(const std::string& envelope) override {
        finish_scheme_request(request_, Bytes(envelope.begin(), envelope.end()), "application/json",
                              kNotStored);
    }

    WebKitURISchemeRequest* request_;
};

// A body being read from the page's request to the byte path; one byte more than announced is
// read so that a longer body is seen.
struct BodyIntake {
    App::Impl* app;
    IpcBytes::Owner owner;
    IpcBytes::WaitingBody waiting;
    GObjectPtr<WebKitURISchemeRequest> request;
    GObjectPtr<GInputStream> stream;
    Bytes bytes;
};

void on_body_read(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<BodyIntake> intake(static_cast<BodyIntake*>(data));
    gsize got = 0;
    GError* error = nullptr;
    bool read = g_input_stream_read_all_finish(G_INPUT_STREAM(source), result, &got, &error);
    Reply reply(std::make_shared<SchemeReplySink>(*intake->app, intake->owner, intake->request.get()));
    IpcRequest& request = intake->waiting.request;
    if (!read || got != intake->waiting.size) {
        if (error) {
            g_error_free(error);
        }
        reply.reject(invalid_args(request.command, "b", "the body is not the announced bytes"));
        return;
    }
    intake->bytes.resize(got);
    request.body = std::move(intake->bytes);
    intake->app->router->handle(std::move(request), std::move(reply));
}

// The window whose webview made a scheme request: its byte path owner, or none.
std::optional<IpcBytes::Owner> requester(App::Impl& app, WebKitURISchemeRequest* request) {
    WebKitWebView* webview = webkit_uri_scheme_request_get_web_view(request);
    for (const auto& window : app.windows) {
        if (window->webview() == webview) {
            return IpcBytes::Owner{webview, window->document()};
        }
    }
    return std::nullopt;
}

} // namespace

void handle_script_message(App::Impl& app, Window::Impl& window, JSCValue* message,
                           WebKitScriptMessageReply* reply) {
    IpcBytes::Owner owner{window.webview, window.document};
    Reply answer(std::make_shared<WebKitReplySink>(app, owner, reply, jsc_value_get_context(message)));
    IpcRequest request;
    MessageBody body;
    if (jsc_value_is_object(message)) {
        request.key = string_property(message, "k");
        request.command = string_property(message, "c");
        request.args_json = string_property(message, "a");
        body = message_body(message);
    }
    request.body = std::move(body.bytes);
    request.body_malformed = body.malformed;
    request.window = window.label;
    request.document = window.document;
    // This WebKitGTK does not say which frame sent a message: the sender is the webview's
    // document. The policy's frame-src 'none' and the navigation guard keep every other document
    // out of the webview, and the bootstrap is injected into the top frame of the asset origin only.
    const char* uri = webkit_web_view_get_uri(window.webview);
    request.sender_url = uri ? uri : "";
    if (body.awaited == 0) {
        app.router->handle(std::move(request), std::move(answer));
        return;
    }
    // Only an admitted sender gets a token for its body; the call is routed once the body is there.
    if (!app.router->admits_sender(request)) {
        answer.reject(std::string(kRefused));
        return;
    }
    auto token = app.ipc_bytes.await_body(owner, std::move(request), body.awaited);
    if (!token) {
        answer.reject(token.error());
        return;
    }
    JscValuePtr envelope(jsc_value_new_object(jsc_value_get_context(message), nullptr, nullptr));
    JscValuePtr ok(jsc_value_new_boolean(jsc_value_get_context(message), TRUE));
    JscValuePtr address(jsc_value_new_string(jsc_value_get_context(message), token->c_str()));
    jsc_value_object_set_property(envelope.get(), "ok", ok.get());
    jsc_value_object_set_property(envelope.get(), "body", address.get());
    webkit_script_message_reply_return_value(reply, envelope.get());
}

bool serve_ipc_bytes(App::Impl& app, WebKitURISchemeRequest* request) {
    std::string_view path = webkit_uri_scheme_request_get_path(request);
    if (!path.starts_with(kIpcBytesPath)) {
        return false;
    }
    std::string_view token = path.substr(kIpcBytesPath.size());
    auto owner = requester(app, request);
    const char* method = webkit_uri_scheme_request_get_http_method(request);
    if (!owner || method == nullptr) {
        refuse_scheme_request(request, "no such IPC body");
        return true;
    }
    if (g_strcmp0(method, "GET") == 0) {
        auto staged = app.ipc_bytes.take_staged(token, *owner);
        if (staged) {
            finish_scheme_request(request, std::move(*staged), "application/octet-stream", kNotStored);
        } else {
            refuse_scheme_request(request, "no such IPC body");
        }
        return true;
    }
    auto waiting = g_strcmp0(method, "PUT") == 0 ? app.ipc_bytes.take_body(token, *owner) : std::nullopt;
    GInputStream* stream = waiting ? webkit_uri_scheme_request_get_http_body(request) : nullptr;
    if (!stream) {
        refuse_scheme_request(request, "no such IPC body");
        return true;
    }
    std::size_t size = waiting->size;
    auto* intake =
        new BodyIntake{&app,
                       *owner,
                       std::move(*waiting),
                       GObjectPtr<WebKitURISchemeRequest>(WEBKIT_URI_SCHEME_REQUEST(g_object_ref(request))),
                       GObjectPtr<GInputStream>(stream),
                       Bytes(size + 1)};
    g_input_stream_read_all_async(stream, intake->bytes.data(), intake->bytes.size(), G_PRIORITY_DEFAULT,
                                  nullptr, &on_body_read, intake);
    return true;
}

} // namespace velmor::platform
