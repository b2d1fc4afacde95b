/*
 * Keeps one list of listeners, for pages and for the shell, and routes each event to those that
 * match. The emit variants differ only in the window filter and in whether shell listeners are
 * included; all of them end in deliver. It copies the matching listeners under the mutex and calls
 * out after releasing it, page messages through one callback and shell listeners through the
 * main-thread dispatcher.
 */
#include "platform/event_bus.h"

#include <algorithm>

namespace velmor::platform {

EventBus::EventBus(PageDelivery deliver, MainDispatch dispatch)
    : deliver_(std::move(deliver)), dispatch_(std::move(dispatch)) {}

EventId EventBus::listen_page(DocumentId document, std::string event, std::string window_label,
                              CallbackId handler) {
    std::lock_guard lock(mutex_);
    // Page and shell listeners draw ids from the same counter, so an id names one listener across
    // both kinds.
    EventId id = next_id_++;
    listeners_.push_back({id, std::move(event), document, std::move(window_label), handler, nullptr});
    return id;
}

EventId EventBus::listen_shell(std::string event, ShellListener listener) {
    std::lock_guard lock(mutex_);
    EventId id = next_id_++;
    // The function is held by shared_ptr, so copies of the listener share it. That pointer being
    // set is also what marks a shell listener.
    listeners_.push_back(
        {id, std::move(event), 0, {}, 0, std::make_shared<ShellListener>(std::move(listener))});
    return id;
}

void EventBus::unlisten(EventId id) {
    std::lock_guard lock(mutex_);
    std::erase_if(listeners_, [id](const Listener& l) { return l.id == id; });
}

// Matching on the document as well keeps one page from removing another's listener by its id.
// Shell listeners are stored with document 0 and so do not match a page's nonzero id.
bool EventBus::unlisten_page(DocumentId document, EventId id) {
    std::lock_guard lock(mutex_);
    return std::erase_if(listeners_,
                         [&](const Listener& l) { return l.id == id && l.document == document; }) > 0;
}

void EventBus::drop_document(DocumentId document) {
    std::lock_guard lock(mutex_);
    std::erase_if(listeners_,
                  [document](const Listener& l) { return l.shell == nullptr && l.document == document; });
}

void EventBus::emit(const std::string& event, const Json& payload) {
    deliver(event, OrderedJson(payload), nullptr, true);
}

void EventBus::emit_ordered(const std::string& event, const OrderedJson& payload) {
    deliver(event, payload, nullptr, true);
}

void EventBus::emit_to(const std::string& window_label, const std::string& event, const Json& payload) {
    deliver(event, OrderedJson(payload), &window_label, true);
}

// Passing false for to_shell is what keeps page events away from shell code. A null label means
// the page listeners of every window.
void EventBus::emit_from_page(const std::string& event, const Json& payload,
                              const std::string* window_label) {
    deliver(event, OrderedJson(payload), window_label, false);
}

void EventBus::deliver(const std::string& event, const OrderedJson& payload, const std::string* window_label,
                       bool to_shell) {
    std::vector<Listener> targets;
    {
        std::lock_guard lock(mutex_);
        for (const auto& listener : listeners_) {
            if (listener.event != event) {
                continue;
            }
            // The window label narrows page listeners only. An emit_to for "main" skips a page
            // listener in "settings" but still reaches the event's shell listeners.
            if (listener.shell ? to_shell
                               : (window_label == nullptr || listener.window_label == *window_label)) {
                targets.push_back(listener);
            }
        }
    }
    // Outside the lock: a listener may listen or unlisten.
    for (const auto& listener : targets) {
        if (listener.shell) {
            // The closure owns the payload and a share of the function, because it may run after
            // deliver has returned. A listener removed in the meantime can therefore still receive
            // this event.
            dispatch_([shell = listener.shell, payload = Json(payload)] { (*shell)(payload); });
        } else {
            // The id sent is the listener's own, so two listeners for one event get messages that
            // differ in it.
            deliver_(listener.document, listener.handler,
                     OrderedJson{{"event", event}, {"id", listener.id}, {"payload", payload}});
        }
    }
}

} // namespace velmor::platform
