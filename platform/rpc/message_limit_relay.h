// MessageLimitRelay: a relay on loopback between the gRPC channel of one
// `GrpcProtocolClient` and its server, which ends a call at once when the
// server announces a message larger than the client takes.
//
// gRPC reads a message's length prefix but checks the size only once the
// whole message has arrived: a server that announces 2 GiB and then sends
// nothing (or sends it all) holds the call until its deadline (or memory
// grows by the announced size). Nothing gRPC C++ offers above its transport
// comes sooner: the channel's own limit (its max receive message size, which
// the client sets too), a client interceptor's received-message hook and a
// reactor's read all see a message only once it is whole, and the channel
// asks the server for window enough to send it all. The relay reads the HTTP/2 frames going
// to the client, follows the gRPC message framing of every stream, and when
// a message's prefix announces more than `maxMessageSize` it drops that
// stream's data, tells the client the stream was reset with
// ENHANCE_YOUR_CALM (which gRPC reports as resource-exhausted), tells the
// server the stream is cancelled, and gives the server back the flow-control
// window of the dropped bytes.
//
// The relay also checks the replies of the unary calls that ask for it, so
// that such a call can go as gRPC's own unary call (one batch, looked at once
// it has ended) and still fail while the server holds it: a call `watch`es a
// `CheckedReply` and names it in its request with the header `kCheckHeader`
// (which the relay takes out before the request goes on). When the reply's
// first message is whole the relay runs the reply's check on it; when the
// check refuses it, or a second message begins, the relay notes the error in
// the `CheckedReply`, resets the stream towards the client with
// INTERNAL_ERROR (which gRPC reports as internal), and cancels it at the
// server as above. A compressed message is not checked (`checked` stays
// false): its call checks it itself once it has ended. Such a reply's frames
// wait in the relay for its trailers (a millisecond at most, and while no
// other stream's frame comes), so that the channel reads the whole reply at
// once: the call cannot end before its trailers anyway. Everything else
// passes through unchanged.
//
// The channel speaks plaintext HTTP/2 to the relay; the relay speaks to the
// server in plaintext or with TLS (the system's trusted roots plus an extra
// root, the host name or address checked, ALPN "h2"). Each connection the
// channel opens is one connection to the server, made when the channel
// connects: a server that cannot be reached closes the channel's connection
// before any byte is answered, as a refused connection would. A server whose
// TLS handshake fails (its certificate untrusted, say) is answered for: for
// a second the channel's connection ends every call it starts at once with
// status unavailable and the cause as its message (the certificate's verify
// result, whom it is for and who signed it), then goes away, so that the
// channel's next call tries the server anew.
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
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/rpc/rpc_error.h"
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

  // The reply of one unary call, as the call and the relay share it. The
  // check runs on the relay's thread.
  struct CheckedReply {
    explicit CheckedReply(std::function<std::optional<RpcError>(const std::string&)> c)
        : check(std::move(c)) {}
    const std::function<std::optional<RpcError>(const std::string&)> check;
    std::mutex mutex;
    // Why the relay ended the call, set before the reset goes to the client.
    std::optional<RpcError> failure;  // guarded by mutex
    // Whether the check has passed the reply's message.
    bool checked = false;  // guarded by mutex
  };

  // Names a checked unary call to the relay: the value of this header in the
  // call's request is what `watch` returned.
  static constexpr std::string_view kCheckHeader = "zorb-relay-check";

  static Result<std::unique_ptr<MessageLimitRelay>> start(Upstream upstream, std::size_t maxMessageSize);
  ~MessageLimitRelay();
  MessageLimitRelay(const MessageLimitRelay&) = delete;
  MessageLimitRelay& operator=(const MessageLimitRelay&) = delete;

  // The loopback port the channel connects to.
  int port() const;
  // Whether a connection to the server is up now.
  bool connected() const;

  // Holds `reply` for the request that names it with the returned value of
  // `kCheckHeader`; the relay lets go of it when that call's stream ends.
  std::string watch(std::shared_ptr<CheckedReply> reply);
  // Lets go of a reply whose request the relay has not seen (a call that
  // never reached it); does nothing for one it has.
  void forget(const std::string& id);

  // Passes on, on the calling thread, what the channel has written to the
  // relay and no relay thread has read yet (the request a call has just
  // sent), so that it need not wait for a relay thread to be scheduled.
  // Never blocks; does nothing for a connection another thread is serving.
  void forwardRequests();

  struct State;

 private:
  explicit MessageLimitRelay(std::shared_ptr<State> state) : state_(std::move(state)) {}
  std::shared_ptr<State> state_;
};

}  // namespace zorb::rpc
