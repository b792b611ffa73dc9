// Prints ended spans to the app log (level info) when console logging is on:
// per span its name, ids, kind, flags, trace state, parent, start time and
// duration in nanoseconds, its attributes and resource, its events with
// their attributes, and a closing rule.
//
// Threading: any thread (it only writes log lines); keeps no state.
// Example:
//   ChronosphereStdoutSpanExporter().exportSpans(spans, std::nullopt);
#pragma once

#include <string>
#include <vector>

#include "app/telemetry/span_exporter.h"

namespace zorb::telemetry {

class ChronosphereStdoutSpanExporter final : public SpanExporter {
 public:
  // The lines one span prints, in order.
  static std::vector<std::string> spanLines(const SpanData& span);

  bool exportSpans(const std::vector<SpanData>& spans, std::optional<double> timeoutSeconds) override;
  bool flush(std::optional<double>) override { return true; }
  void shutdown(std::optional<double>) override {}
};

}  // namespace zorb::telemetry
