// A server stream of typed protocol-buffer messages, in the result-callback form.
//
// Wraps a raw stream: `send` encodes and sends the one request; each result is
// decoded before it reaches the callback. A message that does not decode ends
// the stream with a completion of code internal and cancels the call; nothing
// follows that completion. Copies share one stream; every method may be called
// from any thread. The stream is cancelled when the last copy goes away.
//
//   auto s = rpc::serverStream<AddResponseRequest, AddResponseResponse>(
//       *client, "/zorb_api.Chat/AddResponse", headers, onResult);
//   if (auto err = s.send(request)) fail(*err);
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/rpc/message_codec.h"
#include "platform/rpc/protocol_client.h"

namespace zorb::rpc {

template <class Req, class Resp>
class ServerStream {
 public:
  using Handler = std::function<void(StreamResult<Resp>)>;

  ServerStream() = default;

  static ServerStream open(ProtocolClient& client, std::string_view path, Headers headers,
                           Handler onResult) {
    auto gate = std::make_shared<Gate>();
    auto raw = client.serverStream(
        path, std::move(headers),
        [gate, onResult = std::move(onResult)](RawStreamResult r) {
          if (gate->ended.load()) return;
          const bool wasMessage = std::holds_alternative<std::string>(r.value);
          StreamResult<Resp> typed = decodeStreamResult<Resp>(std::move(r));
          if (typed.completion()) {
            if (gate->ended.exchange(true)) return;
            onResult(std::move(typed));
            // A message that did not decode ends the call on the wire too.
            if (wasMessage) {
              if (auto s = gate->raw.lock()) s->cancel();
            }
            return;
          }
          onResult(std::move(typed));
        });
    gate->raw = raw;
    return ServerStream(std::move(raw));
  }

  // Encodes and sends the request; the error when it cannot be sent.
  std::optional<RpcError> send(const Req& request) const {
    if (!raw_) return RpcError(Code::failedPrecondition, "stream is not open");
    std::string bytes;
    if (!encodeMessage(request, bytes)) return encodeError<Req>();
    return raw_->send(std::move(bytes));
  }

  void cancel() const {
    if (raw_) raw_->cancel();
  }

  const std::shared_ptr<RawServerStream>& raw() const { return raw_; }

 private:
  struct Gate {
    std::atomic<bool> ended{false};
    std::weak_ptr<RawServerStream> raw;
  };
  explicit ServerStream(std::shared_ptr<RawServerStream> raw) : raw_(std::move(raw)) {}

  std::shared_ptr<RawServerStream> raw_;
};

}  // namespace zorb::rpc
