/*
 * Turns trace ids, span ids and trace state into text, the ids as fixed-width hexadecimal.
 */
#include "app/telemetry/span_context.h"

#include <cinttypes>
#include <cstdio>

namespace zorb::telemetry {

std::string spanIdText(std::uint64_t id) {
  // Sixteen digits and the terminating null. Zero padding gives 0xff as 00000000000000ff, so both
  // halves of a trace id keep their places.
  char buffer[17];
  std::snprintf(buffer, sizeof buffer, "%016" PRIx64, id);
  return buffer;
}

std::string traceIdText(const TraceId& id) { return spanIdText(id.hi) + spanIdText(id.lo); }

std::string traceStateText(const TraceState& state) {
  std::string out;
  for (std::size_t i = 0; i < state.size(); ++i) {
    if (i) out += ',';
    out += state[i].first + "=" + state[i].second;
  }
  return out;
}

}  // namespace zorb::telemetry
