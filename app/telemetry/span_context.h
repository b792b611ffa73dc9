// The identity of a span as the tracing standard defines it: a 128-bit trace
// id, a 64-bit span id, the trace flags (bit 0: sampled), the trace state and
// whether it came from another process.
//
// Threading: plain values and pure functions.
// Example:
//   SpanContext c{{0xab, 0x1}, 0xff, kSampledFlag};
//   traceIdText(c.traceId);  // "00000000000000ab0000000000000001"
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace zorb::telemetry {

struct TraceId {
  std::uint64_t hi = 0;
  std::uint64_t lo = 0;
  bool isValid() const { return hi != 0 || lo != 0; }
  friend bool operator==(const TraceId&, const TraceId&) = default;
};

inline constexpr std::uint8_t kSampledFlag = 0x01;

using TraceState = std::vector<std::pair<std::string, std::string>>;

struct SpanContext {
  TraceId traceId;
  std::uint64_t spanId = 0;
  std::uint8_t traceFlags = 0;
  TraceState traceState;
  bool isRemote = false;

  bool isValid() const { return traceId.isValid() && spanId != 0; }
  bool isSampled() const { return (traceFlags & kSampledFlag) != 0; }
  friend bool operator==(const SpanContext&, const SpanContext&) = default;
};

// 32 lower-case hexadecimal digits: the high half, then the low half.
std::string traceIdText(const TraceId& id);
// 16 lower-case hexadecimal digits.
std::string spanIdText(std::uint64_t id);
// "key=value,key=value", the trace-state header form.
std::string traceStateText(const TraceState& state);

}  // namespace zorb::telemetry
