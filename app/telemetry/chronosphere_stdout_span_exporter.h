// Prints ended spans to the app log (level info) when console logging is on:
// eleven lines per span with its name, ids, kind, flags, trace state, parent,
// start time and duration in nanoseconds.
//
// Threading: any thread (it only writes log lines).
// Example:
//   ChronosphereStdoutSpanExporter().exportSpans(spans);
#pragma once

#include <string>
#include <vector>

#include "app/telemetry/span_data.h"

namespace zorb::telemetry {

class ChronosphereStdoutSpanExporter {
 public:
  // The lines one span prints, in order.
  static std::vector<std::string> spanLines(const SpanData& span);
  void exportSpans(const std::vector<SpanData>& spans) const;
};

}  // namespace zorb::telemetry
