// WebSocketPeer: the server side of one websocket connection, as the
// development backend's peers use it: after the upgrade, handlers receive
// each whole message, pong and the end of the connection; the peer sends
// messages and pings, closes with a code, or drops the connection outright
// (a lost network, no close frame).
//
// Made by the server's upgrade (web_socket_server.h). Handlers run on the
// server's I/O thread, one at a time; the other methods may be called from
// any thread (they are carried out on that thread, in call order). A message
// over `maxMessageSize` or text that is not UTF-8 closes the connection with
// 1009 or 1007.
//
//   peer->start({.onText = [peer](std::string text) { peer->sendText(text); }});
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace zorb::websocket {

class WebSocketPeer {
 public:
  struct Handlers {
    std::function<void(std::string text)> onText;
    std::function<void(std::string bytes)> onBinary;
    std::function<void(std::string payload)> onPong;
    // Once, when the connection ends: the close code (1005 when the close
    // frame had none, 1006 when the connection broke without one) and reason.
    std::function<void(std::uint16_t code, std::string reason)> onClosed;
  };

  virtual ~WebSocketPeer() = default;

  // Completes the upgrade and starts reading; call once.
  virtual void start(Handlers handlers) = 0;

  virtual void sendText(std::string text) = 0;
  virtual void sendBinary(std::string bytes) = 0;
  virtual void ping(std::string payload) = 0;
  // Sends the close frame once what was sent before it is written; later
  // sends are dropped.
  virtual void close(std::uint16_t code, std::string reason) = 0;
  // Ends the transport at once, without a close frame.
  virtual void drop() = 0;
  // False once the connection has ended.
  virtual bool isOpen() const = 0;
};

}  // namespace zorb::websocket
