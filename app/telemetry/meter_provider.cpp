/*
 * Hands out meters by name and gathers their metrics on demand. The builder collects the options,
 * and its build() creates the provider, then gives each reader a producer that calls back into
 * collect(). The meters share one list of views and one start time, so a meter first asked for
 * late still reports from the provider's creation.
 */
#include "app/telemetry/meter_provider.h"

namespace zorb::telemetry {

// The clock is read here, so it must be set; clock_ is declared before startTime_ and is therefore
// ready.
MeterProvider::MeterProvider(Options options)
    : clock_(std::move(options.clock)),
      resource_(std::move(options.resource)),
      views_(std::make_shared<const std::vector<std::pair<InstrumentSelector, View>>>(std::move(options.views))),
      readers_(std::move(options.readers)),
      startTime_(clock_->now()) {}

std::shared_ptr<Meter> MeterProvider::meter(const std::string& name, std::optional<std::string> version) {
  std::lock_guard lock(mutex_);
  auto& slot = meters_[name];
  // The first request for a name fixes the version; a later one with another version gets the same
  // meter.
  if (!slot) slot = std::make_shared<Meter>(name, std::move(version), views_, startTime_);
  return slot;
}

std::vector<MetricData> MeterProvider::collect() const {
  const double now = clock_->now();
  std::vector<MetricData> out;
  std::lock_guard lock(mutex_);
  for (const auto& [name, meter] : meters_) meter->collectInto(out, resource_, now);
  return out;
}

void MeterProvider::shutdown() {
  for (const auto& reader : readers_) reader->shutdown();
}

MeterProviderBuilder& MeterProviderBuilder::setClock(std::shared_ptr<DateProviderProtocol> clock) {
  options_.clock = std::move(clock);
  return *this;
}

MeterProviderBuilder& MeterProviderBuilder::setResource(Attributes resource) {
  options_.resource = std::move(resource);
  return *this;
}

MeterProviderBuilder& MeterProviderBuilder::registerView(InstrumentSelector selector, View view) {
  options_.views.emplace_back(std::move(selector), std::move(view));
  return *this;
}

MeterProviderBuilder& MeterProviderBuilder::registerMetricReader(std::shared_ptr<PeriodicMetricReader> reader) {
  options_.readers.push_back(std::move(reader));
  return *this;
}

std::shared_ptr<MeterProvider> MeterProviderBuilder::build() {
  auto provider = std::make_shared<MeterProvider>(std::move(options_));
  // A strong pointer would form a cycle, since the provider owns its readers.
  std::weak_ptr<MeterProvider> weak = provider;
  for (const auto& reader : provider->readers()) {
    reader->setProducer([weak] {
      auto p = weak.lock();
      return p ? p->collect() : std::vector<MetricData>{};
    });
  }
  return provider;
}

}  // namespace zorb::telemetry
