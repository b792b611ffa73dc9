// WebSocketClient: the real websocket client, over TCP ("ws://") or TLS
// ("wss://"), without compression.
//
// TLS trusts the system's certificate authorities and, when given, one more
// certificate (the development backend's); a certificate that neither vouches
// for, a self-signed one included, is refused, and the host name (or IP
// address) must match. The upgrade request carries the request's headers; the
// server's reply is read with UpgradeReplyParser, so a refusal fails with its
// status and headers. Messages larger than `maxMessageSize` close the
// connection with 1009; text that is not UTF-8 closes it with 1007. Pings are
// answered with pongs. Nothing is logged, headers least of all.
//
// Reading pauses while the messages handed to the executor and not yet
// handled hold more than `maxPendingBytes`, and goes on once the executor
// has caught up: a server that sends faster than the app handles fills the
// socket's buffers, not the app's memory. Nothing is dropped.
//
// Every connection's I/O runs on the websocket layer's own thread; events are
// posted to the executor given at creation. A client destroyed while open
// closes its connection with 1000 in the background; no event follows.
//
// Threading: use a client from the thread of its executor (the main loop);
// the handler runs there. Ownership: owned by its user; the executor must
// outlive it.
//
//   WebSocketClient socket({.url = "wss://127.0.0.1:8443/realtime"}, {.trustedCertificatePem = pem},
//                          loop, [](WebSocketEvent e) { ... });
//   socket.connect();
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "platform/runtime/executor.h"
#include "platform/websocket/web_socket.h"

namespace zorb::websocket {

class WebSocketClient final : public WebSocket {
 public:
  struct Options {
    // A PEM certificate trusted beside the system's authorities.
    std::optional<std::string> trustedCertificatePem;
    std::size_t maxMessageSize = 16 * 1024 * 1024;
    std::size_t maxPendingBytes = 8 * 1024 * 1024;
  };

  WebSocketClient(WebSocketRequest request, Options options, runtime::Executor& deliverOn, EventHandler handler);
  ~WebSocketClient() override;

  // A factory of real clients that deliver on `deliverOn`.
  static WebSocketFactory factory(Options options, runtime::Executor& deliverOn);

  const WebSocketRequest& request() const override { return request_; }
  void connect() override;
  void write(std::string text) override;
  void writeBinary(std::string bytes) override;
  void ping(std::string payload = {}) override;
  void close(std::uint16_t code = kCloseNormal, std::string reason = {}) override;

  struct Impl;

 private:
  WebSocketRequest request_;
  std::shared_ptr<Impl> impl_;
};

}  // namespace zorb::websocket
