// What every span of one tracer provider shares: the clock, the sampler, the
// span processors in order, and the resource.
//
// Threading: set up before the first span, then read from any thread;
// `isShutdown` is the one field that changes.
// Ownership: shared by the provider, its tracers and their spans.
#pragma once

#include <atomic>
#include <memory>
#include <vector>

#include "app/telemetry/attribute_value.h"
#include "app/telemetry/date_provider.h"
#include "app/telemetry/sampler.h"
#include "app/telemetry/span_processor.h"

namespace zorb::telemetry {

struct TracerSharedState {
  std::shared_ptr<DateProviderProtocol> clock;
  std::shared_ptr<Sampler> sampler;
  std::vector<std::shared_ptr<SpanProcessor>> processors;
  Attributes resource;
  std::atomic<bool> isShutdown{false};
};

}  // namespace zorb::telemetry
