// MessageLimitRelay: a relay on loopback between the gRPC channel of one
// `GrpcProtocolClient` and its server, which ends a call at once when the
// server announces a message larger than the client takes.
//
// gRPC reads a message's length prefix but checks the size only once the
// whole message has arrived: a server that announces 2 GiB and then sends
// nothing (or sends it all) holds the call until its deadline (or memory
// grows by the announced size). The relay reads the HTTP/2 frames going
// to the client, follows the gRPC message framing of every stream, and when
// a message's prefix announces more than `maxMessageSize` it drops that
// stream's data, tells the client the stream was reset with
// ENHANCE_YOUR_CALM (which gRPC reports as resource-exhausted), tells the
// server the stream is cancelled, and gives the server back the flow-control
// window of the dropped bytes. Everything else passes through unchanged.
//
// The channel speaks plaintext HTTP/2 to the relay; the relay speaks to the
// server in plaintext or with TLS (the system's trusted roots plus an extra
// root, the host name or address checked, ALPN "h2"). Each connection the
// channel opens is one connection to the server, made when the channel
// connects: a server that cannot be reached closes the channel's connection
// before any byte is answered, as a refused connection would.
//
// Threading: one thread accepts, one thread serves each connection (threads
// named "rpc-relay"); the relay's methods are called from any thread.
// Ownership: destroying the relay stops accepting, ends every connection it
// serves and joins their threads, so none runs on after it (but for one still
// stuck reaching the server after a few seconds, which ends by itself).
//
//   auto relay = MessageLimitRelay::start({.host = "api.example.com", .port = 443, .tls = true}, 4 << 20);
//   grpc::CreateChannel("127.0.0.1:" + std::to_string((*relay)->port()), insecure);
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "platform/runtime/result.h"

namespace zorb::rpc {

class MessageLimitRelay {
 public:
  struct Upstream {
    std::string host;
    int port = 443;
    bool tls = true;
    // A PEM certificate trusted in addition to the system's roots.
    std::optional<std::string> extraRootCertificatePem;
  };

  static Result<std::unique_ptr<MessageLimitRelay>> start(Upstream upstream, std::size_t maxMessageSize);
  ~MessageLimitRelay();
  MessageLimitRelay(const MessageLimitRelay&) = delete;
  MessageLimitRelay& operator=(const MessageLimitRelay&) = delete;

  // The loopback port the channel connects to.
  int port() const;
  // Whether a connection to the server is up now.
  bool connected() const;

  struct State;

 private:
  explicit MessageLimitRelay(std::shared_ptr<State> state) : state_(std::move(state)) {}
  std::shared_ptr<State> state_;
};

}  // namespace zorb::rpc
