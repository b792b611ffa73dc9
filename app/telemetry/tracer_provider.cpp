#include "app/telemetry/tracer_provider.h"

namespace zorb::telemetry {

TracerProvider::TracerProvider(Options options) : state_(std::make_shared<TracerSharedState>()) {
  state_->clock = std::move(options.clock);
  state_->sampler = options.sampler ? std::move(options.sampler)
                                    : std::make_shared<ParentBasedSampler>(std::make_shared<AlwaysOnSampler>());
  state_->processors = std::move(options.processors);
  state_->resource = std::move(options.resource);
}

TracerProvider::~TracerProvider() = default;

Tracer TracerProvider::tracer(std::string name, std::optional<std::string> version) const {
  return Tracer(state_, std::move(name), std::move(version));
}

void TracerProvider::forceFlush(std::optional<double> timeoutSeconds) {
  for (const auto& processor : state_->processors) processor->forceFlush(timeoutSeconds);
}

void TracerProvider::shutdown() {
  if (state_->isShutdown.exchange(true)) return;
  for (const auto& processor : state_->processors) processor->shutdown(std::nullopt);
}

}  // namespace zorb::telemetry
