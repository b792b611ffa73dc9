// The span exporter behind the batch span processor: every span it is handed
// goes into the span buffer first, and the buffer is uploaded batch by batch
// (spans left from before go first). A batch whose upload fails retryably
// goes back into the buffer; any other failed batch is dropped.
//
// Threading: used by the batch processor's worker thread only.
// Ownership: borrows the buffer, the client, the date provider and the
// emitter, which must outlive it.
// Example:
//   QueuedSpanExporter exporter(buffer, client, ntpProvider, emitter);
//   bool ok = exporter.exportSpans(spans, 10.0);
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/telemetry/span_buffer.h"
#include "app/telemetry/span_exporter.h"
#include "app/telemetry/date_provider.h"

namespace zorb::telemetry {

struct SpanExportOutcome {
  bool success = false;
  bool retryable = false;
};

// One upload call to the collector.
class SpanExporterClientProtocol {
 public:
  virtual ~SpanExporterClientProtocol() = default;
  // `timeoutSeconds`: none for no limit of the caller's own.
  virtual SpanExportOutcome exportSpans(const std::vector<SpanData>& spans,
                                        std::optional<double> timeoutSeconds) = 0;
  // Lets the connection go; the time-out is not used.
  virtual void shutdown(std::optional<double> /*timeoutSeconds*/) {}
};

// The exporter's health metrics (meter "meter.internal").
class SpanExporterMetricEmitterProtocol {
 public:
  virtual ~SpanExporterMetricEmitterProtocol() = default;
  virtual void recordHistogramValues(const std::string& name, const std::vector<double>& values) = 0;
  virtual void recordUpload(double latencyMilliseconds, std::int64_t spanCount) = 0;
};

class QueuedSpanExporter final : public SpanExporter {
 public:
  QueuedSpanExporter(SpanBuffer& buffer, SpanExporterClientProtocol& client, const DateProviderProtocol& dateProvider,
                     SpanExporterMetricEmitterProtocol& emitter)
      : buffer_(buffer), client_(client), dateProvider_(dateProvider), emitter_(emitter) {}

  // True when everything buffered went out.
  bool exportSpans(const std::vector<SpanData>& spans, std::optional<double> timeoutSeconds) override;
  // Uploads what is buffered.
  bool flush(std::optional<double> timeoutSeconds) override;
  // Lets the client's connection go; the buffer keeps its spans.
  void shutdown(std::optional<double> timeoutSeconds) override { client_.shutdown(timeoutSeconds); }

 private:
  bool uploadLoop(std::optional<double> timeoutSeconds);

  SpanBuffer& buffer_;
  SpanExporterClientProtocol& client_;
  const DateProviderProtocol& dateProvider_;
  SpanExporterMetricEmitterProtocol& emitter_;
};

}  // namespace zorb::telemetry
