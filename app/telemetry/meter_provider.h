// The meter provider: its meters (one per name), the views every instrument
// is matched against in registration order, the resource and clock of its
// metrics, and the readers that collect from it. Built by
// `MeterProviderBuilder`.
//
// Threading: any thread.
// Ownership: shared; owns its meters and readers.
// Example:
//   auto provider = MeterProviderBuilder().setClock(clock).setResource(resource)
//       .registerView({}, View{Aggregation::drop}).registerMetricReader(reader).build();
//   provider->meter("meter.user")->longCounter("x").add(1);
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/telemetry/date_provider.h"
#include "app/telemetry/meter.h"
#include "app/telemetry/periodic_metric_reader.h"

namespace zorb::telemetry {

class MeterProvider {
 public:
  struct Options {
    std::shared_ptr<DateProviderProtocol> clock;
    Attributes resource;
    std::vector<std::pair<InstrumentSelector, View>> views;
    std::vector<std::shared_ptr<PeriodicMetricReader>> readers;
  };
  explicit MeterProvider(Options options);

  // The meter of that name (version and schema address are not kept apart).
  std::shared_ptr<Meter> meter(const std::string& name, std::optional<std::string> version = std::nullopt);
  // A cumulative snapshot of every stream that has points.
  std::vector<MetricData> collect() const;

  const Attributes& resource() const { return resource_; }
  const std::vector<std::pair<InstrumentSelector, View>>& views() const { return *views_; }
  const std::vector<std::shared_ptr<PeriodicMetricReader>>& readers() const { return readers_; }
  // Shuts the readers down.
  void shutdown();

 private:
  std::shared_ptr<DateProviderProtocol> clock_;
  Attributes resource_;
  std::shared_ptr<const std::vector<std::pair<InstrumentSelector, View>>> views_;
  std::vector<std::shared_ptr<PeriodicMetricReader>> readers_;
  double startTime_;
  mutable std::mutex mutex_;
  std::map<std::string, std::shared_ptr<Meter>> meters_;
};

class MeterProviderBuilder {
 public:
  MeterProviderBuilder& setClock(std::shared_ptr<DateProviderProtocol> clock);
  MeterProviderBuilder& setResource(Attributes resource);
  MeterProviderBuilder& registerView(InstrumentSelector selector, View view);
  MeterProviderBuilder& registerMetricReader(std::shared_ptr<PeriodicMetricReader> reader);
  // The provider, with every reader collecting from it.
  std::shared_ptr<MeterProvider> build();

 private:
  MeterProvider::Options options_;
};

}  // namespace zorb::telemetry
