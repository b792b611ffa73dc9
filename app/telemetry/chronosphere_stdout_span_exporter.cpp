#include "app/telemetry/chronosphere_stdout_span_exporter.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>

#include "app/telemetry/app_log.h"

namespace zorb::telemetry {
namespace {

constexpr const char* kKinds[] = {"internal", "server", "client", "producer", "consumer"};

std::string hex16(std::uint64_t v) {
  char buffer[17];
  std::snprintf(buffer, sizeof buffer, "%016" PRIx64, v);
  return buffer;
}

std::int64_t nanoseconds(double secondsSince1970) {
  return static_cast<std::int64_t>(std::llround(secondsSince1970 * 1e9));
}

}  // namespace

std::vector<std::string> ChronosphereStdoutSpanExporter::spanLines(const SpanData& s) {
  const std::string p = "[Chronosphere]: ";
  std::string state;
  for (std::size_t i = 0; i < s.traceState.size(); ++i) {
    if (i) state += ',';
    state += s.traceState[i].first + "=" + s.traceState[i].second;
  }
  return {
      p + "__________________",
      p + "Span " + s.name + ":",
      p + "TraceId: " + hex16(s.traceIdHi) + hex16(s.traceIdLo),
      p + "SpanId: " + hex16(s.spanId),
      p + "Span kind: " + kKinds[static_cast<std::size_t>(s.kind)],
      p + "TraceFlags: TraceFlags{sampled=" + ((s.traceFlags & 1) ? "true" : "false") + "}",
      p + "TraceState: " + state,
      p + "ParentSpanId: " + hex16(s.parentSpanId.value_or(0)),
      p + "Start: " + std::to_string(nanoseconds(s.startTime)),
      "Duration: " + std::to_string(nanoseconds(s.endTime) - nanoseconds(s.startTime)) + " nanoseconds",
      p + "_____",
  };
}

void ChronosphereStdoutSpanExporter::exportSpans(const std::vector<SpanData>& spans) const {
  for (const auto& span : spans) {
    for (const auto& line : spanLines(span)) logMessage(line, LogLevel::info);
  }
}

}  // namespace zorb::telemetry
