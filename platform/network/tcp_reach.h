// Whether a host answers on a TCP port at all: a connection opened and
// closed again, so that a program can say plainly that a server cannot be
// reached before anything retries against it.
//
// Blocking; any thread.
//
//   if (auto reached = reachTcp("127.0.0.1", 8080, std::chrono::seconds(10)); !reached) ...
#pragma once

#include <chrono>
#include <string>

#include "platform/runtime/result.h"

namespace zorb::network {

// Connects to `host` (a name, or an address; an IPv6 one may be bracketed)
// on `port`, trying each of its addresses within `limit`. An error (domain
// "network") says why none took the connection: the host unknown, the
// connection refused, "no answer within N s", ...
Result<void> reachTcp(const std::string& host, int port, std::chrono::milliseconds limit);

}  // namespace zorb::network
