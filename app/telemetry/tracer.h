// A named source of spans (its instrumentation scope) on a tracer provider.
//
// Threading: any thread.
// Ownership: a small value holding the provider's shared state.
// Example:
//   Tracer tracer = provider->tracer("chronosphere-cpp", "1.0.0");
//   tracer.spanBuilder("chat.send").startSpan()->end();
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/telemetry/span_builder.h"

namespace zorb::telemetry {

class Tracer {
 public:
  Tracer(std::shared_ptr<TracerSharedState> state, std::string name, std::optional<std::string> version)
      : state_(std::move(state)), name_(std::move(name)), version_(std::move(version)) {}

  SpanBuilder spanBuilder(std::string spanName) const { return SpanBuilder(state_, std::move(spanName), name_, version_); }
  const std::string& name() const { return name_; }

 private:
  std::shared_ptr<TracerSharedState> state_;
  std::string name_;
  std::optional<std::string> version_;
};

}  // namespace zorb::telemetry
