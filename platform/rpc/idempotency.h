// The idempotency level of a remote procedure, as the protocol-buffer method
// option names it. Callers pass it with every unary call; the transport does not
// change how it sends a call because of it.
#pragma once

namespace zorb::rpc {

enum class Idempotency : int {
  IDEMPOTENCY_UNKNOWN = 0,
  NO_SIDE_EFFECTS = 1,
  IDEMPOTENT = 2,
};

}  // namespace zorb::rpc
