/*
 * Turns each ended span into a list of text lines and logs them one by one at info level. The
 * formatting is a static function apart from the logging, so the lines can be had without writing
 * anything.
 */
#include "app/telemetry/chronosphere_stdout_span_exporter.h"

#include "app/telemetry/app_log.h"
#include "app/telemetry/otlp_conversion.h"
#include "app/telemetry/span_context.h"

namespace zorb::telemetry {
namespace {

// Indexed by the numeric value of the span's kind, so the order must follow that enum and a new
// kind needs a name here.
constexpr const char* kSpanKindNames[] = {"internal", "server", "client", "producer", "consumer"};

// Nanoseconds between two times, as the exporter's conversions give them.
std::string nanosecondsBetween(double from, double to) { return std::to_string(nanosecondsFromSeconds(to - from)); }

}  // namespace

std::vector<std::string> ChronosphereStdoutSpanExporter::spanLines(const SpanData& s) {
  // Most lines carry this prefix; the duration, the single event attributes and the closing rule
  // do not, so filtering the log by it loses them.
  const std::string p = "[Chronosphere]: ";
  std::vector<std::string> lines{
      p + "__________________",
      p + "Span " + s.name + ":",
      p + "TraceId: " + traceIdText({s.traceIdHi, s.traceIdLo}),
      p + "SpanId: " + spanIdText(s.spanId),
      p + "Span kind: " + kSpanKindNames[static_cast<std::size_t>(s.kind)],
      p + "TraceFlags: TraceFlags{sampled=" + ((s.traceFlags & kSampledFlag) ? "true" : "false") + "}",
      p + "TraceState: " + traceStateText(s.traceState),
      p + "ParentSpanId: " + spanIdText(s.parentSpanId.value_or(0)),
      p + "Start: " + std::to_string(nanosecondsFromSeconds(s.startTime)),
      "Duration: " + nanosecondsBetween(s.startTime, s.endTime) + " nanoseconds",
      p + "_____",
      p + "Attributes: " + describeAttributes(s.attributes),
      p + "_____",
      p + "Resources: " + describeAttributes(s.resource),
  };
  // A span without events gets no events section at all.
  if (!s.events.empty()) {
    lines.push_back(p + "_____");
    lines.push_back(p + "Events:");
    for (const auto& e : s.events) {
      // Event times are relative to the span's start: a start of 100.0 s and an event at 100.5 s
      // print as "+500000000".
      lines.push_back(p + "  " + e.name + " Time: +" + nanosecondsBetween(s.startTime, e.timestamp) +
                      " Attributes: " + describeAttributes(e.attributes));
      // The attributes just printed on the event's own line are repeated below, one to a line.
      lines.push_back(p + "Event Attributes");
      for (const auto& [key, value] : e.attributes) lines.push_back("  " + key + ": " + describeAttributeValue(value));
    }
  }
  lines.push_back("------------------\n");
  return lines;
}

bool ChronosphereStdoutSpanExporter::exportSpans(const std::vector<SpanData>& spans, std::optional<double>) {
  for (const auto& span : spans) {
    for (const auto& line : spanLines(span)) logMessage(line, LogLevel::info);
  }
  // Success is reported in every case, also for an empty batch.
  return true;
}

}  // namespace zorb::telemetry
