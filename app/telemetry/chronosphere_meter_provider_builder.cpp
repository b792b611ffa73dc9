/*
 * Assembles a meter provider in one pass: clock and resource first, then the views, then a
 * periodic reader around the exporter. The exporter is either the one handed to the constructor or
 * one made from the configuration, with its own channel and headers. Registrations collect in a
 * member builder, so a second build() on the same object would add the views and a reader again.
 */
#include "app/telemetry/chronosphere_meter_provider_builder.h"

#include "app/telemetry/otlp_metric_exporter.h"
#include "app/telemetry/telemetry_metric_emitters.h"

namespace zorb::telemetry {

std::shared_ptr<MetricExporter> makeMetricExporter(const ChronosphereConfiguration& configuration,
                                                   const CollectorChannelOptions& channelOptions) {
  CollectorChannelOptions options = channelOptions;
  // Only the copy gets the metric time-out, so the caller's options keep theirs. The cast drops
  // fractions of a millisecond: 10.0 s becomes 10000 ms, 0.0005 s becomes 0.
  options.requestTimeout = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::duration<double>(configuration.metricExportOptions.timeout));
  return std::make_shared<OtlpMetricExporter>(makeCollectorChannel(configuration, options),
                                              exportHeaders(configuration.collector));
}

// The worker is held by reference and must still exist when build() hands it to the reader.
ChronosphereMeterProviderBuilder::ChronosphereMeterProviderBuilder(
    Attributes resource, ChronosphereConfiguration configuration, std::shared_ptr<const AttributeProcessor> processor,
    std::shared_ptr<DateProviderProtocol> ntpProvider, runtime::Executor& worker,
    CollectorChannelOptions channelOptions, std::shared_ptr<MetricExporter> exporter)
    : resource_(std::move(resource)),
      configuration_(std::move(configuration)),
      processor_(std::move(processor)),
      ntpProvider_(std::move(ntpProvider)),
      worker_(worker),
      channelOptions_(std::move(channelOptions)),
      exporter_(std::move(exporter)) {}

std::shared_ptr<MeterProvider> ChronosphereMeterProviderBuilder::build() {
  builder_.setClock(ntpProvider_);
  builder_.setResource(resource_);
  const View disabled{Aggregation::drop, nullptr};
  const View enabled{Aggregation::defaultAggregation, processor_};
  builder_.registerView(InstrumentSelector{}, disabled);
  builder_.registerView(InstrumentSelector{kUserMeter, std::nullopt, std::nullopt}, enabled);
  // Registered in both cases; the usage collection flag only chooses between keeping and dropping.
  builder_.registerView(InstrumentSelector{kInternalMeter, ".*", std::nullopt},
                        configuration_.metricExportOptions.isUsageCollectionEnabled ? enabled : disabled);
  // A supplied exporter is used as it is: the configured time-out, channel options and API token
  // header are not applied to it.
  auto exporter = exporter_ ? exporter_ : makeMetricExporter(configuration_, channelOptions_);
  builder_.registerMetricReader(
      std::make_shared<PeriodicMetricReader>(exporter, worker_, configuration_.metricExportOptions.interval));
  return builder_.build();
}

}  // namespace zorb::telemetry
