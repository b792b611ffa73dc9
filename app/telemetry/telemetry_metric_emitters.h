// The telemetry client's own health metrics, in meter "meter.internal"
// (exported only with usage collection on): what the span buffer stored,
// dropped and failed to store, spans started, the exporter's ingest and
// upload latencies and uploaded spans. Each recording asks the provider for
// its instrument anew (the same one every time).
//
// Threading: any thread.
// Ownership: share the meter provider.
// Example:
//   SpanBufferMetricEmitter buffer{provider};
//   buffer.recordDropped(7);
#pragma once

#include <memory>

#include "app/telemetry/meter_provider.h"
#include "app/telemetry/queued_span_exporter.h"
#include "app/telemetry/span_buffer.h"

namespace zorb::telemetry {

inline constexpr const char* kInternalMeter = "meter.internal";
inline constexpr const char* kUserMeter = "meter.user";

class SpanBufferMetricEmitter final : public SpanBufferMetricEmitterProtocol {
 public:
  explicit SpanBufferMetricEmitter(std::shared_ptr<MeterProvider> meterProvider)
      : meterProvider_(std::move(meterProvider)) {}
  // "chronosphere.sdk.mobile.spans.buffer.drop.count"
  void recordDropped(std::int64_t count) override;
  // "chronosphere.sdk.mobile.spans.buffer.success.count"
  void recordStored(std::int64_t count) override;
  // "chronosphere.sdk.mobile.spans.buffer.failure.count"
  void recordFailed(std::int64_t count) override;

 private:
  std::shared_ptr<MeterProvider> meterProvider_;
};

class SpanExporterMetricEmitter final : public SpanExporterMetricEmitterProtocol {
 public:
  explicit SpanExporterMetricEmitter(std::shared_ptr<MeterProvider> meterProvider)
      : meterProvider_(std::move(meterProvider)) {}
  // Each value into the floating-point histogram `name`; nothing when empty.
  void recordHistogramValues(const std::string& name, const std::vector<double>& values) override;
  // "chronosphere.sdk.mobile.spans.upload.latency" and ".upload.count".
  void recordUpload(double latencyMilliseconds, std::int64_t spanCount) override;

 private:
  std::shared_ptr<MeterProvider> meterProvider_;
};

class SharedAttributesProcessorMetricEmitterProtocol {
 public:
  virtual ~SharedAttributesProcessorMetricEmitterProtocol() = default;
  virtual void recordSpanCreated() = 0;
};

class SharedAttributesProcessorMetricEmitter final : public SharedAttributesProcessorMetricEmitterProtocol {
 public:
  explicit SharedAttributesProcessorMetricEmitter(std::shared_ptr<MeterProvider> meterProvider)
      : meterProvider_(std::move(meterProvider)) {}
  // 1 into "chronosphere.sdk.mobile.spans.create.count".
  void recordSpanCreated() override;

 private:
  std::shared_ptr<MeterProvider> meterProvider_;
};

}  // namespace zorb::telemetry
