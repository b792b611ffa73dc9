// The four processors that give every span its context when it starts, in
// the order the builder adds them: the shared attributes, the user
// ("user.id", "user.email", "user.full_name", "user.name"), the screen
// ("screen.name.current") and the session ("session.id"). A later one wins
// over an earlier one on the same key. None of them wants the end callback.
//
// Threading: run on the thread that starts the span; the providers guard
// their own state.
// Ownership: share their providers and emitter.
// Example:
//   processors = {shared, user, screen, session, batch};
#pragma once

#include <memory>

#include "app/telemetry/screen_name_provider.h"
#include "app/telemetry/session_manager.h"
#include "app/telemetry/shared_attributes_provider.h"
#include "app/telemetry/span_processor.h"
#include "app/telemetry/telemetry_metric_emitters.h"
#include "app/telemetry/user_provider.h"

namespace zorb::telemetry {

// Start-only processors: end, shut-down and force-flush do nothing.
class ContextSpanProcessor : public SpanProcessor {
 public:
  bool isStartRequired() const override { return isStartRequired_; }
  bool isEndRequired() const override { return isEndRequired_; }
  void onEnd(const SpanData&) override {}
  void shutdown(std::optional<double>) override {}
  void forceFlush(std::optional<double>) override {}

 protected:
  bool isStartRequired_ = true;
  bool isEndRequired_ = false;
};

class SharedAttributesProcessor final : public ContextSpanProcessor {
 public:
  SharedAttributesProcessor(std::shared_ptr<SharedAttributesProcessorMetricEmitterProtocol> metricEmitter,
                            std::shared_ptr<SharedAttributesProviderProtocol> provider)
      : metricEmitter_(std::move(metricEmitter)), provider_(std::move(provider)) {}
  // Sets every shared attribute (converted) and counts the span.
  void onStart(const std::optional<SpanContext>& parent, Span& span) override;

 private:
  std::shared_ptr<SharedAttributesProcessorMetricEmitterProtocol> metricEmitter_;
  std::shared_ptr<SharedAttributesProviderProtocol> provider_;
};

class UserProcessor final : public ContextSpanProcessor {
 public:
  explicit UserProcessor(std::shared_ptr<UserProviderProtocol> provider) : provider_(std::move(provider)) {}
  void onStart(const std::optional<SpanContext>& parent, Span& span) override;

 private:
  std::shared_ptr<UserProviderProtocol> provider_;
};

class ScreenNameProcessor final : public ContextSpanProcessor {
 public:
  explicit ScreenNameProcessor(std::shared_ptr<ScreenNameProviderProtocol> provider)
      : provider_(std::move(provider)) {}
  void onStart(const std::optional<SpanContext>& parent, Span& span) override;

 private:
  std::shared_ptr<ScreenNameProviderProtocol> provider_;
};

class SessionAttributesProcessor final : public ContextSpanProcessor {
 public:
  explicit SessionAttributesProcessor(std::shared_ptr<SessionManagerProtocol> sessionManager)
      : sessionManager_(std::move(sessionManager)) {}
  void setStartRequired(bool value) { isStartRequired_ = value; }
  void setEndRequired(bool value) { isEndRequired_ = value; }
  void onStart(const std::optional<SpanContext>& parent, Span& span) override;

 private:
  std::shared_ptr<SessionManagerProtocol> sessionManager_;
};

}  // namespace zorb::telemetry
