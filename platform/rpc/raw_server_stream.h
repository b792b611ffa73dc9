// The handle of an open server stream on serialized messages.
//
// `send` sends the one request message and closes the sending side; a second
// send fails. `cancel` ends the stream: the call is cancelled on the wire and no
// result is delivered after `cancel` returns (a result being delivered on
// another thread at that moment may still finish). Both may be called from any
// thread. Dropping the last reference to the handle cancels the stream.
#pragma once

#include <optional>
#include <string>

#include "platform/rpc/rpc_error.h"

namespace zorb::rpc {

class RawServerStream {
 public:
  virtual ~RawServerStream() = default;

  // Sends the request. Returns the error when it cannot be sent (already sent,
  // stream cancelled or finished); the stream's results still report transport
  // failures through its completion.
  virtual std::optional<RpcError> send(std::string requestBytes) = 0;

  virtual void cancel() = 0;
};

}  // namespace zorb::rpc
