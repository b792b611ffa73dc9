// The header lines of the diagnostic header-logging interceptors: for each
// header in map order, two blanks, the name, ": ", the values joined by ", "
// and a line break. Values of the secret headers (see `isSecretHeader`) are
// written as "<redacted>" so session secrets never reach the log.
//
// Pure functions; any thread.
//
//   headerLines({{"a", {"1", "2"}}});   // "  a: 1, 2\n"
#pragma once

#include <string>

#include "platform/rpc/headers.h"

namespace zorb::backend {

inline constexpr const char* kHeaderLogSeparator = "------------------------";

// True for the headers that carry a credential, in any letter case:
// "cookie" and "set-cookie" (the signed-in session), "authorization", and
// "x-signature" (the anonymous session's signed challenge, replayable with
// the challenge on every call).
bool isSecretHeader(const std::string& name);

std::string headerLines(const rpc::Headers& headers);

}  // namespace zorb::backend
