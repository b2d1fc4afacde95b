// The WebKit end of the IPC bridge: reads a script message, routes it, and answers the page's
// promise on the main thread with {ok: true, value} or {ok: false, error}.
#include "platform/app_impl.h"

namespace velmor::platform {

namespace {

struct JscValueUnref {
    void operator()(JSCValue* value) const {
        if (value != nullptr) {
            g_object_unref(value);
        }
    }
};
using JscValuePtr = std::unique_ptr<JSCValue, JscValueUnref>;

std::string string_property(JSCValue* object, const char* name) {
    JscValuePtr value(jsc_value_object_get_property(object, name));
    if (!value || !jsc_value_is_string(value.get())) {
        return {};
    }
    GCharPtr text(jsc_value_to_string(value.get()));
    return text ? std::string(text.get()) : std::string();
}

Bytes body_property(JSCValue* object) {
    JscValuePtr value(jsc_value_object_get_property(object, "b"));
    if (!value || !jsc_value_is_typed_array(value.get()) ||
        jsc_value_typed_array_get_type(value.get()) != JSC_TYPED_ARRAY_UINT8) {
        return {};
    }
    gsize length = 0;
    auto* data = static_cast<const std::uint8_t*>(jsc_value_typed_array_get_data(value.get(), &length));
    return data ? Bytes(data, data + length) : Bytes();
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

    void resolve(Json value) override {
        answer([value = std::move(value)](JSCContext* context) {
            std::string text = value.dump(-1, ' ', false, Json::error_handler_t::replace);
            return JscValuePtr(jsc_value_new_from_json(context, text.c_str()));
        });
    }

    void resolve_binary(Bytes data, bool done) override {
        answer([data = std::move(data), done](JSCContext* context) mutable {
            auto* owned = new Bytes(std::move(data));
            JscValuePtr buffer(jsc_value_new_array_buffer(
                context, owned->data(), owned->size(), [](gpointer p) { delete static_cast<Bytes*>(p); },
                owned));
            JscValuePtr object(jsc_value_new_object(context, nullptr, nullptr));
            JscValuePtr done_value(jsc_value_new_boolean(context, done));
            jsc_value_object_set_property(object.get(), "data", buffer.get());
            jsc_value_object_set_property(object.get(), "done", done_value.get());
            return object;
        });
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
    template <class Make> void answer(Make make) {
        auto* reply = reply_;
        auto* context = context_;
        app_.self->run_on_main([reply, context, make = std::move(make)]() mutable {
            JscValuePtr value = make(context);
            JscValuePtr envelope(jsc_value_new_object(context, nullptr, nullptr));
            JscValuePtr ok(jsc_value_new_boolean(context, TRUE));
            jsc_value_object_set_property(envelope.get(), "ok", ok.get());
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
        request.body = body_property(message);
    }
    request.window = window.label;
    request.document = window.document;
    const char* uri = webkit_web_view_get_uri(window.webview);
    request.sender_url = uri ? uri : "";
    // The bootstrap is injected into top frames only, and the policy's frame-src 'none' keeps
    // other frames out; the key and the document's origin are what the router checks.
    request.from_top_frame = true;
    app.router->handle(std::move(request), std::move(answer));
}

} // namespace velmor::platform
