// Random trace and span ids for new spans and sessions: never zero (the
// invalid id), drawn from a generator per thread seeded by the system's
// random source.
//
// Threading: any thread.
// Example:
//   TraceId id = RandomIdGenerator::traceId();
#pragma once

#include <cstdint>

#include "app/telemetry/span_context.h"

namespace zorb::telemetry {

class RandomIdGenerator {
 public:
  static TraceId traceId();
  static std::uint64_t spanId();
};

}  // namespace zorb::telemetry
