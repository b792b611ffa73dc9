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

  // A tracer that does not keep its provider's state alive.
  class Weak {
   public:
    explicit Weak(const Tracer& tracer) : state_(tracer.state_), name_(tracer.name_), version_(tracer.version_) {}
    // The tracer, while its provider's state lives.
    std::optional<Tracer> lock() const {
      auto state = state_.lock();
      if (!state) return std::nullopt;
      return Tracer(std::move(state), name_, version_);
    }

   private:
    std::weak_ptr<TracerSharedState> state_;
    std::string name_;
    std::optional<std::string> version_;
  };

 private:
  std::shared_ptr<TracerSharedState> state_;
  std::string name_;
  std::optional<std::string> version_;
};

}  // namespace zorb::telemetry
