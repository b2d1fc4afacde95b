// Application events: listeners of page documents (by callback id) and of the shell itself.
#pragma once

#include "ipc.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace velmor::platform {

using EventId = std::uint32_t;
using CallbackId = std::uint32_t;

struct EventMessage {
    std::string event;
    EventId id = 0;
    Json payload;
};

// Thread-safe. A page listener gets {event, id, payload} delivered to its handler callback;
// a shell listener is called on the main thread.
class EventBus {
  public:
    using ShellListener = std::function<void(const Json& payload)>;
    // Hands a page delivery to the document's webview (set by the App).
    using PageDelivery = std::function<void(DocumentId, CallbackId, OrderedJson)>;
    // Runs a function on the main thread (set by the App).
    using MainDispatch = std::function<void(std::function<void()>)>;

    EventBus(PageDelivery deliver, MainDispatch dispatch);

    EventId listen_page(DocumentId document, std::string event, std::string window_label, CallbackId handler);
    EventId listen_shell(std::string event, ShellListener listener);
    void unlisten(EventId id);
    // A page's unlisten: only the document's own listeners; false when it had no such listener.
    bool unlisten_page(DocumentId document, EventId id);
    void drop_document(DocumentId document);

    // From the shell: reaches every listener of the event, page and shell.
    void emit(const std::string& event, const Json& payload);
    // The same, with the payload's keys delivered to pages in their insertion order.
    void emit_ordered(const std::string& event, const OrderedJson& payload);
    // From the shell, to the page listeners of one window (and the shell's listeners).
    void emit_to(const std::string& window_label, const std::string& event, const Json& payload);
    // From a page: reaches page listeners only, never the shell's.
    void emit_from_page(const std::string& event, const Json& payload, const std::string* window_label);

  private:
    struct Listener {
        EventId id;
        std::string event;
        DocumentId document = 0; // 0: a shell listener
        std::string window_label;
        CallbackId handler = 0;
        std::shared_ptr<ShellListener> shell;
    };
    void deliver(const std::string& event, const OrderedJson& payload, const std::string* window_label,
                 bool to_shell);

    PageDelivery deliver_;
    MainDispatch dispatch_;
    std::mutex mutex_;
    std::vector<Listener> listeners_;
    EventId next_id_ = 1;
};

} // namespace velmor::platform
