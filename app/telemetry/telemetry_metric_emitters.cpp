#include "app/telemetry/telemetry_metric_emitters.h"

#include "app/telemetry/instrument_factories.h"

namespace zorb::telemetry {

void SpanBufferMetricEmitter::recordDropped(std::int64_t count) {
  makeLongCounter(kInternalMeter, "chronosphere.sdk.mobile.spans.buffer.drop.count", *meterProvider_).add(count);
}

void SpanBufferMetricEmitter::recordStored(std::int64_t count) {
  makeLongCounter(kInternalMeter, "chronosphere.sdk.mobile.spans.buffer.success.count", *meterProvider_).add(count);
}

void SpanBufferMetricEmitter::recordFailed(std::int64_t count) {
  makeLongCounter(kInternalMeter, "chronosphere.sdk.mobile.spans.buffer.failure.count", *meterProvider_).add(count);
}

void SpanExporterMetricEmitter::recordHistogramValues(const std::string& name, const std::vector<double>& values) {
  if (values.empty()) return;
  auto histogram = makeDoubleHistogram(kInternalMeter, name, *meterProvider_);
  for (double v : values) histogram.record(v);
}

void SpanExporterMetricEmitter::recordUpload(double latencyMilliseconds, std::int64_t spanCount) {
  makeDoubleHistogram(kInternalMeter, "chronosphere.sdk.mobile.spans.upload.latency", *meterProvider_)
      .record(latencyMilliseconds);
  makeLongCounter(kInternalMeter, "chronosphere.sdk.mobile.spans.upload.count", *meterProvider_).add(spanCount);
}

void SharedAttributesProcessorMetricEmitter::recordSpanCreated() {
  makeLongCounter(kInternalMeter, "chronosphere.sdk.mobile.spans.create.count", *meterProvider_).add(1);
}

}  // namespace zorb::telemetry
