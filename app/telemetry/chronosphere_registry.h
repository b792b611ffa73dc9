// The app's one registered telemetry client. The app makes one registry and
// hands it to its telemetry set-up (Chronosphere::setUp) and tear-down.
//
// Empty until set-up registers a client; `shared()` then answers that client,
// and a fresh NoOpChronosphere otherwise.
//
// Threading: every function may be called from any thread.
// Example:
//   ChronosphereRegistry registry;
//   Chronosphere::setUp(registry, appTelemetryConfiguration(settings), environment);
//   registry.shared()->recordHistogram("first_token_ms", 812.0);
#pragma once

#include <memory>
#include <mutex>

#include "app/telemetry/chronosphere_protocol.h"

namespace zorb::telemetry {

class ChronosphereRegistry {
 public:
  // The registered client, or none.
  std::shared_ptr<ChronosphereProtocol> registered() const;
  // The registered client, or a new no-op client.
  std::shared_ptr<ChronosphereProtocol> shared() const;
  // Registers `client` when none is; false (and nothing changes) otherwise.
  bool registerClient(std::shared_ptr<ChronosphereProtocol> client);
  // Empties the registry and hands back what it held.
  std::shared_ptr<ChronosphereProtocol> take();

 private:
  mutable std::mutex mutex_;
  std::shared_ptr<ChronosphereProtocol> client_;
};

}  // namespace zorb::telemetry
