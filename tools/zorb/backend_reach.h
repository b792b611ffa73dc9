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
#include "tools/zorb/backend_origin.h"

namespace zorb::tools {

// How long a backend that took the connection has to answer it.
inline constexpr int kAnswerLimit = 5000;  // ms

// Opens a TCP connection to the origin's host and port, then a connection
// as the app's channel opens it (TLS for https, checked against the
// system's trusted roots; the HTTP/2 preface), and closes it again once the
// server has answered with HTTP/2. An error (domain "backend") names the
// origin as given and why it is not a backend the app can use: the host
// unknown, the connection refused or reset, a certificate not trusted (for
// whom it is and who signed it), an HTTP/1 answer (its status line), no
// answer within `limit` (5 s at most once connected), ...
Result<void> reachBackend(const BackendOrigin& origin, std::chrono::milliseconds limit = std::chrono::seconds(10));

}  // namespace zorb::tools
