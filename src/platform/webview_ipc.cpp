// The WebKit end of the IPC bridge: reads a script message, routes it, and answers the page's
// promise on the main thread with {ok: true, value}, {ok: true, binary: true, value: {data:
// <Base64>, done}} or {ok: false, error}.
#include "platform/app_impl.h"

namespace velmor::platform {

namespace {

using JscValuePtr = GObjectPtr<JSCValue>;

// A text property taken whole (a NUL inside stays), or the empty text when it is not a text.
std::string string_property(JSCValue* object, const char* name) {
    JscValuePtr value(jsc_value_object_get_property(object, name));
    if (!value || !jsc_value_is_string(value.get())) {
        return {};
    }
    GBytes* bytes = jsc_value_to_string_as_bytes(value.get());
    gsize size = 0;
    const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
    std::string text(data != nullptr ? data : "", size);
    g_bytes_unref(bytes);
    return text;
}

// Answers one page promise. Thread-safe: answers are carried to the main thread.
class WebKitReplySink final : public Reply::Sink {
  public:
    WebKitReplySink(App::Impl& app, WebKitScriptMessageReply* reply, JSCContext* context)
        : app_(app), reply_(webkit_script_message_reply_ref(reply)),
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

    void resolve(Json value) override { resolve_ordered(OrderedJson(std::move(value))); }

    void resolve_ordered(OrderedJson value) override {
        answer([value = std::move(value)](JSCContext* context) {
            std::string text = value.dump(-1, ' ', false, OrderedJson::error_handler_t::replace);
            return JscValuePtr(jsc_value_new_from_json(context, text.c_str()));
        });
    }

    void resolve_binary(Bytes data, bool done) override {
        // As Base64 for the same reason as request bodies; the bootstrap hands the page an ArrayBuffer.
        GCharPtr base64(g_base64_encode(data.data(), data.size()));
        Json value{{"data", base64.get()}, {"done", done}};
        answer(
            [value = std::move(value)](JSCContext* context) {
                std::string text = value.dump();
                return JscValuePtr(jsc_value_new_from_json(context, text.c_str()));
            },
            true);
    }

    void reject(std::string text) override {
        auto* reply = reply_;
        auto* context = context_;
        app_.self->run_on_main([reply, context, text = std::move(text)] {
            JscValuePtr envelope(jsc_value_new_object(context, nullptr, nullptr));
            JscValuePtr ok(jsc_value_new_boolean(context, FALSE));
            JscValuePtr error(jsc_value_new_string(context, text.c_str()));
            jsc_value_object_set_property(envelope.get(), "ok", ok.get());
            jsc_value_object_set_property(envelope.get(), "error", error.get());
            webkit_script_message_reply_return_value(reply, envelope.get());
        });
    }

  private:
    template <class Make> void answer(Make make, bool binary = false) {
        auto* reply = reply_;
        auto* context = context_;
        app_.self->run_on_main([reply, context, binary, make = std::move(make)]() mutable {
            JscValuePtr value = make(context);
            JscValuePtr envelope(jsc_value_new_object(context, nullptr, nullptr));
            JscValuePtr ok(jsc_value_new_boolean(context, TRUE));
            jsc_value_object_set_property(envelope.get(), "ok", ok.get());
            if (binary) {
                JscValuePtr flag(jsc_value_new_boolean(context, TRUE));
                jsc_value_object_set_property(envelope.get(), "binary", flag.get());
            }
            if (value) {
                jsc_value_object_set_property(envelope.get(), "value", value.get());
            }
            webkit_script_message_reply_return_value(reply, envelope.get());
        });
    }

    App::Impl& app_;
    WebKitScriptMessageReply* reply_;
    JSCContext* context_;
};

} // namespace

void handle_script_message(App::Impl& app, Window::Impl& window, JSCValue* message,
                           WebKitScriptMessageReply* reply) {
    Reply answer(std::make_shared<WebKitReplySink>(app, reply, jsc_value_get_context(message)));
    IpcRequest request;
    if (jsc_value_is_object(message)) {
        request.key = string_property(message, "k");
        request.command = string_property(message, "c");
        request.args_json = string_property(message, "a");
        // Base64 text: the message channel carries only JSON-like values and turns a typed array
        // into a plain object of indices. The router decodes it.
        request.body_base64 = string_property(message, "b");
    }
    request.window = window.label;
    request.document = window.document;
    // This WebKitGTK does not say which frame sent a message: the sender is the webview's
    // document. The policy's frame-src 'none' and the navigation guard keep every other document
    // out of the webview, and the bootstrap is injected into the top frame of the asset origin only.
    const char* uri = webkit_web_view_get_uri(window.webview);
    request.sender_url = uri ? uri : "";
    app.router->handle(std::move(request), std::move(answer));
}

} // namespace velmor::platform
