// The tracer provider: the clock, sampler, span processors (called in the
// order given) and resource every span of its tracers shares. Shutting it
// down shuts its processors down; spans started after that record nothing.
//
// Threading: any thread.
// Ownership: shared; it owns the processors, which own their exporters.
// Example:
//   auto provider = std::make_shared<TracerProvider>(TracerProvider::Options{
//       clock, std::make_shared<ParentBasedSampler>(std::make_shared<AlwaysOnSampler>()),
//       {processor}, resource});
//   provider->tracer("scope", "1.0.0").spanBuilder("x").startSpan()->end();
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/telemetry/tracer.h"

namespace zorb::telemetry {

class TracerProvider {
 public:
  struct Options {
    std::shared_ptr<DateProviderProtocol> clock;
    std::shared_ptr<Sampler> sampler;  // parent-based always-on when null
    std::vector<std::shared_ptr<SpanProcessor>> processors;
    Attributes resource;
  };

  explicit TracerProvider(Options options);
  ~TracerProvider();

  Tracer tracer(std::string name, std::optional<std::string> version = std::nullopt) const;
  const std::vector<std::shared_ptr<SpanProcessor>>& processors() const { return state_->processors; }
  const Attributes& resource() const { return state_->resource; }
  const Sampler& sampler() const { return *state_->sampler; }

  // Exports what the processors hold.
  void forceFlush(std::optional<double> timeoutSeconds = std::nullopt);
  // Shuts the processors down, once.
  void shutdown();
  bool isShutdown() const { return state_->isShutdown; }

 private:
  std::shared_ptr<TracerSharedState> state_;
};

}  // namespace zorb::telemetry
