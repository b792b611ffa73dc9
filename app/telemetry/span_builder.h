// Builds and starts one span: its name, parent, kind, attributes and links.
// Starting draws the ids, asks the sampler, and for a recording span runs
// the start callbacks of the processors in order.
//
// Threading: one builder per thread; the started span is shared.
// Example:
//   auto span = tracer.spanBuilder("screen.change").setAttribute("screen.name.current", "chat").startSpan();
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/telemetry/span.h"

namespace zorb::telemetry {

class SpanBuilder {
 public:
  SpanBuilder(std::shared_ptr<TracerSharedState> state, std::string name, std::string scopeName,
              std::optional<std::string> scopeVersion);

  // The parent; none (the default) makes a root span.
  SpanBuilder& setParent(SpanContext parent);
  SpanBuilder& setNoParent();
  SpanBuilder& setSpanKind(SpanKind kind);
  SpanBuilder& setAttribute(const std::string& key, AttributeValue value);
  SpanBuilder& addLink(SpanLink link);
  // Seconds since 1970; the clock's time when not set.
  SpanBuilder& setStartTime(double startTime);

  std::shared_ptr<Span> startSpan();

 private:
  std::shared_ptr<TracerSharedState> state_;
  std::string name_, scopeName_;
  std::optional<std::string> scopeVersion_;
  std::optional<SpanContext> parent_;
  SpanKind kind_ = SpanKind::internal;
  Attributes attributes_;
  std::vector<SpanLink> links_;
  std::optional<double> startTime_;
};

}  // namespace zorb::telemetry
