// What the tracer provider calls as spans start and end, in the order the
// processors were added: the context processors copy attributes onto a span
// when it starts, the exporting processors hand ended spans to an exporter.
//
// Threading: `onStart` and `onEnd` run on the thread that starts or ends the
// span; implementations take any thread.
// Example:
//   class Counting : public SpanProcessor { ... onEnd(span) { ++ended; } };
#pragma once

#include <optional>

#include "app/telemetry/span_context.h"
#include "app/telemetry/span_data.h"

namespace zorb::telemetry {

class Span;

class SpanProcessor {
 public:
  virtual ~SpanProcessor() = default;
  virtual bool isStartRequired() const = 0;
  virtual bool isEndRequired() const = 0;
  // `parent`: the parent's context, when the span has one.
  virtual void onStart(const std::optional<SpanContext>& parent, Span& span) = 0;
  virtual void onEnd(const SpanData& span) = 0;
  virtual void shutdown(std::optional<double> timeoutSeconds) = 0;
  virtual void forceFlush(std::optional<double> timeoutSeconds) = 0;
};

}  // namespace zorb::telemetry
