// A started span. A recording span collects attributes, events and a status
// until `end`, which stamps the end time and hands the finished record to
// the processors that want it; a span the sampler dropped only carries its
// context and ignores every call.
//
// Threading: any thread; calls are serialised by the span's own lock.
// Ownership: shared (std::shared_ptr) by whoever holds it; holds the
// provider's shared state.
// Example:
//   auto span = tracer.spanBuilder("chat.send").startSpan();
//   span->setAttribute("model_id", "m1");
//   span->end();
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "app/telemetry/span_data.h"
#include "app/telemetry/tracer_shared_state.h"
#include "platform/runtime/result.h"

namespace zorb::telemetry {

class Span {
 public:
  // A span that records nothing.
  explicit Span(SpanContext context) : context_(std::move(context)) {}
  // A recording span; `record` holds everything known at its start.
  Span(std::shared_ptr<TracerSharedState> state, SpanContext context, SpanData record);

  const SpanContext& context() const { return context_; }
  bool isRecording() const { return state_ != nullptr; }

  // Replaces the attribute of that key.
  void setAttribute(const std::string& key, AttributeValue value);
  void addEvent(const std::string& name, Attributes attributes = {});
  // Adds the exception event: "exception.type" (the error's domain) and
  // "exception.message" (its description), then `attributes`.
  void recordException(const Error& error, Attributes attributes = {});
  void setStatus(SpanStatus status);
  // Ends the span at the clock's time (or `endTime`); later calls do nothing.
  void end(std::optional<double> endTime = std::nullopt);

  bool hasEnded() const;
  // The record as it stands.
  SpanData toSpanData() const;

 private:
  std::shared_ptr<TracerSharedState> state_;
  SpanContext context_;
  mutable std::mutex mutex_;
  SpanData record_;
  bool ended_ = false;
};

}  // namespace zorb::telemetry
