// WebSocket: one client connection to a websocket server, as its users see
// it: connect (and connect again after a failure or a close), write text and
// binary messages, ping, close with a code; events come back through the
// handler given at creation (web_socket_event.h).
//
// Two implementations: WebSocketClient (the real one, web_socket_client.h)
// and ScriptedWebSocket (scripted_web_socket.h, for tests that drive the
// events themselves). Code that opens sockets takes a WebSocketFactory so
// tests can swap one for the other.
//
// Threading: a socket is used from one thread, the one its events are
// delivered on (the main loop); the handler runs there. Ownership: the
// socket's owner; once it is destroyed no event reaches the handler.
//
//   auto socket = factory(request, [this](WebSocketEvent e) { onEvent(std::move(e)); });
//   socket->connect();
//   socket->write(R"({"type":"session.update"})");
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/websocket/web_socket_error.h"
#include "platform/websocket/web_socket_event.h"
#include "platform/websocket/web_socket_request.h"

namespace zorb::websocket {

class WebSocket {
 public:
  using EventHandler = std::function<void(WebSocketEvent)>;

  virtual ~WebSocket() = default;

  virtual const WebSocketRequest& request() const = 0;

  // Opens the connection; on a socket that failed or closed, opens a new one
  // for the same request. A connection still open or opening is dropped
  // first (without events).
  virtual void connect() = 0;
  // One text or binary message; dropped unless the connection is open.
  virtual void write(std::string text) = 0;
  virtual void writeBinary(std::string bytes) = 0;
  virtual void ping(std::string payload = {}) = 0;
  // Starts the close handshake with `code` (an opening connection is
  // cancelled instead); a second call does nothing.
  virtual void close(std::uint16_t code = kCloseNormal, std::string reason = {}) = 0;
};

using WebSocketFactory =
    std::function<std::unique_ptr<WebSocket>(const WebSocketRequest& request, WebSocket::EventHandler handler)>;

}  // namespace zorb::websocket
