// Whether a backend named on the command line answers at all, asked before
// the app starts so that an unreachable one is one clear line naming the
// address the person gave, not the app's retries and its relay's errors.
//
// Blocking; any thread.
//
//   if (auto reached = reachBackend(*line.backend); !reached) fail(reached.error());
#pragma once

#include <chrono>

#include "platform/runtime/result.h"
#include "tools/zorb/command_line.h"

namespace zorb::tools {

// Opens a TCP connection to the origin's host and port and closes it again.
// An error (domain "backend") names the origin as given and why it cannot be
// reached: the host unknown, the connection refused, no answer within
// `limit`, ...
Result<void> reachBackend(const BackendOrigin& origin, std::chrono::milliseconds limit = std::chrono::seconds(10));

}  // namespace zorb::tools
