// The process's one registered telemetry client.
//
// Empty until set-up registers a client; `shared()` then answers that client,
// and a fresh NoOpChronosphere otherwise.
//
// Threading: every function may be called from any thread.
// Example:
//   ChronosphereRegistry::shared()->recordHistogram("first_token_ms", 812.0);
#pragma once

#include <memory>

#include "app/telemetry/chronosphere_protocol.h"

namespace zorb::telemetry {

class ChronosphereRegistry {
 public:
  // The registered client, or none.
  static std::shared_ptr<ChronosphereProtocol> registered();
  // The registered client, or a new no-op client.
  static std::shared_ptr<ChronosphereProtocol> shared();
  // Registers `client` when none is; false (and nothing changes) otherwise.
  static bool registerClient(std::shared_ptr<ChronosphereProtocol> client);
  // Empties the registry and hands back what it held.
  static std::shared_ptr<ChronosphereProtocol> take();
};

}  // namespace zorb::telemetry
