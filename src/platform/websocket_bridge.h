// The WebSocket bridge plug-in: sockets the page opens through the shell, with request headers,
// the URL scope checked before any traffic, and every message and the final Close delivered to
// the page's callback. A socket belongs to the document that opened it.
#pragma once

#include "plugin.h"
#include "resources.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace velmor::platform {

class WebSocketBridge final : public Plugin {
  public:
    using Deliver = std::function<void(DocumentId, std::uint32_t callback, Json payload)>;

    struct Options {
        // A certificate authority trusted besides the system's (PEM).
        std::optional<std::string> extra_ca_pem;
    };

    // The program's bridge: the development CA where the build has one.
    WebSocketBridge();
    explicit WebSocketBridge(Options options);
    ~WebSocketBridge() override;

    std::string_view name() const override { return "websocket"; }
    std::expected<void, std::string> initialize(App& app) override;
    bool handle(const std::string& command, IpcCall& call, Reply& reply) override;
    // Handshakes the document started are given up; its open sockets go with its resources.
    void on_document_gone(DocumentId document) override;

    // Works against a resource table and a delivery of its own choosing (initialize uses the App's).
    std::expected<void, std::string> attach(ResourceTable& resources, Deliver deliver);

    struct Session;

  private:
    Options options_;
    std::shared_ptr<Session> session_;
};

} // namespace velmor::platform
