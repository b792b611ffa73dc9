#include "tools/zorb/backend_reach.h"

#include <string>

#include "platform/network/tcp_reach.h"

namespace zorb::tools {

Result<void> reachBackend(const BackendOrigin& origin, std::chrono::milliseconds limit) {
  Result<void> reached = network::reachTcp(origin.host, origin.port, limit);
  if (reached) return {};
  const std::string named = origin.given.empty() ? origin.base() + ":" + std::to_string(origin.port) : origin.given;
  return Error("backend", "cannot reach the backend " + named + ": " + reached.error().message());
}

}  // namespace zorb::tools
