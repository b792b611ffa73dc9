// Where exporting span processors send ended spans: the queued OTLP
// exporter, the console exporter, or a test's recorder.
//
// Threading: the processor that owns an exporter never overlaps its calls.
// Example:
//   bool ok = exporter.exportSpans(spans, 10.0);
#pragma once

#include <optional>
#include <vector>

#include "app/telemetry/span_data.h"

namespace zorb::telemetry {

class SpanExporter {
 public:
  virtual ~SpanExporter() = default;
  // True on success. `timeoutSeconds`: the caller's limit, none for its own.
  virtual bool exportSpans(const std::vector<SpanData>& spans, std::optional<double> timeoutSeconds) = 0;
  virtual bool flush(std::optional<double> timeoutSeconds) = 0;
  virtual void shutdown(std::optional<double> timeoutSeconds) = 0;
};

}  // namespace zorb::telemetry
