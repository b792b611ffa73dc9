// Wires one telemetry client: the network clock (synchronising at once), the
// context providers and session, the meter provider with its views and
// reader, and the tracer provider with the context processors, the batch
// processor over the queued OTLP exporter (span buffer, collector
// connection with the export headers) and, with console logging, the
// console exporter last. The providers are then registered process-wide.
//
// Threading: call during start-up (main loop).
// Example:
//   std::shared_ptr<Chronosphere> client = ChronosphereBuilder::build(configuration, environment);
#pragma once

#include <memory>

#include "app/telemetry/chronosphere.h"

namespace zorb::telemetry {

class ChronosphereBuilder {
 public:
  static std::shared_ptr<Chronosphere> build(const ChronosphereConfiguration& configuration,
                                             const TelemetryEnvironment& environment);
};

}  // namespace zorb::telemetry
