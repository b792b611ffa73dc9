#include "platform/websocket/scripted_web_socket.h"

namespace zorb::websocket {

bool ScriptedSocketRecord::deliver(WebSocketEvent event) {
  if (!alive || !handler) return false;
  // A copy: the handler may destroy the socket (and so clear this record's).
  WebSocket::EventHandler h = handler;
  h(std::move(event));
  return true;
}

ScriptedWebSocket::~ScriptedWebSocket() {
  record_->alive = false;
  record_->handler = nullptr;
}

WebSocketFactory ScriptedWebSockets::factory() {
  return [this](const WebSocketRequest& request, WebSocket::EventHandler handler) -> std::unique_ptr<WebSocket> {
    auto record = std::make_shared<ScriptedSocketRecord>();
    record->request = request;
    record->handler = std::move(handler);
    records_.push_back(record);
    return std::make_unique<ScriptedWebSocket>(std::move(record));
  };
}

}  // namespace zorb::websocket
