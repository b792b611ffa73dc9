/*
 * Passes spans through the buffer on their way out: exportSpans first drains what earlier calls
 * left, then stores the new spans and drains again, while flush only drains. Both rely on
 * uploadLoop, which stops at its first failed batch, so the batches behind it stay buffered for a
 * later call.
 */
#include "app/telemetry/queued_span_exporter.h"

namespace zorb::telemetry {
bool QueuedSpanExporter::uploadLoop(std::optional<double> timeoutSeconds) {
  auto batch = buffer_.pop();
  while (!batch.empty()) {
    const double start = dateProvider_.now();
    const auto outcome = client_.exportSpans(batch, timeoutSeconds);
    if (!outcome.success) {
      // The pop already took the batch out, so without this push a retryable failure would lose
      // its spans.
      if (outcome.retryable) buffer_.push(batch);
      return false;
    }
    const double end = dateProvider_.now();
    emitter_.recordUpload((end - start) * 1000.0, static_cast<std::int64_t>(batch.size()));
    batch = buffer_.pop();
  }
  return true;
}

bool QueuedSpanExporter::exportSpans(const std::vector<SpanData>& spans,
                                     std::optional<double> timeoutSeconds) {
  bool ok = true;
  if (!buffer_.isEmpty()) ok = uploadLoop(timeoutSeconds);
  buffer_.push(spans);
  const double now = dateProvider_.now();
  std::vector<double> latencies;
  latencies.reserve(spans.size());
  for (const auto& span : spans) latencies.push_back((now - span.endTime) * 1000.0);
  if (!latencies.empty()) {
    emitter_.recordHistogramValues("chronosphere.sdk.mobile.spans.ingest.latency", latencies);
  }
  // The new spans are stored by now and wait for the next call, as a failed drain is not tried
  // again here.
  if (!ok) return false;
  return buffer_.isEmpty() ? true : uploadLoop(timeoutSeconds);
}

bool QueuedSpanExporter::flush(std::optional<double> timeoutSeconds) {
  return buffer_.isEmpty() ? true : uploadLoop(timeoutSeconds);
}

}  // namespace zorb::telemetry
