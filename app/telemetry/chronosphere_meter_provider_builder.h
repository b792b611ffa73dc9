// Builds the telemetry client's meter provider: metric times from the
// network-corrected clock, the client's resource, and three views in order:
// every instrument dropped; "meter.user" kept (with the "platform"
// attribute); "meter.internal" kept only with usage collection on. One
// periodic reader exports to the collector every metric interval.
//
// Threading: call during telemetry set-up; made, used once and dropped.
// Example:
//   auto provider = ChronosphereMeterProviderBuilder(resource, config, processor, clock,
//                                                    worker, channelOptions).build();
#pragma once

#include <memory>

#include "app/telemetry/chronosphere_configuration.h"
#include "app/telemetry/collector_channel.h"
#include "app/telemetry/meter_provider.h"
#include "app/telemetry/metric_exporter.h"

namespace zorb::telemetry {

// The OTLP metric exporter on a connection of its own: ("API-Token", token)
// for the direct endpoint, no header for a collector; the metric time-out
// ends each call.
std::shared_ptr<MetricExporter> makeMetricExporter(const ChronosphereConfiguration& configuration,
                                                   const CollectorChannelOptions& channelOptions);

class ChronosphereMeterProviderBuilder {
 public:
  ChronosphereMeterProviderBuilder(Attributes resource, ChronosphereConfiguration configuration,
                                   std::shared_ptr<const AttributeProcessor> processor,
                                   std::shared_ptr<DateProviderProtocol> ntpProvider, runtime::Executor& worker,
                                   CollectorChannelOptions channelOptions,
                                   std::shared_ptr<MetricExporter> exporter = nullptr);
  std::shared_ptr<MeterProvider> build();

 private:
  Attributes resource_;
  ChronosphereConfiguration configuration_;
  std::shared_ptr<const AttributeProcessor> processor_;
  MeterProviderBuilder builder_;
  std::shared_ptr<DateProviderProtocol> ntpProvider_;
  runtime::Executor& worker_;
  CollectorChannelOptions channelOptions_;
  std::shared_ptr<MetricExporter> exporter_;
};

}  // namespace zorb::telemetry
