/*
 * Copies the current context from the providers onto a span as it starts. Values are read at that
 * moment, so a later change of user, screen or session does not reach spans already started
 * through here.
 */
#include "app/telemetry/context_span_processors.h"

#include "app/telemetry/span.h"

namespace zorb::telemetry {

void SharedAttributesProcessor::onStart(const std::optional<SpanContext>&, Span& span) {
  for (auto& [key, value] : attributeValues(provider_->sharedAttributes())) span.setAttribute(key, std::move(value));
  metricEmitter_->recordSpanCreated();
}

void UserProcessor::onStart(const std::optional<SpanContext>&, Span& span) {
  // Read once, so all the user attributes of a span describe the same user.
  const auto user = provider_->user();
  if (!user) return;
  span.setAttribute("user.id", user->id);
  if (user->email) span.setAttribute("user.email", *user->email);
  if (user->name) span.setAttribute("user.full_name", *user->name);
  if (user->username) span.setAttribute("user.name", *user->username);
}

void ScreenNameProcessor::onStart(const std::optional<SpanContext>&, Span& span) {
  // Without a screen name the key is left untouched.
  if (auto name = provider_->screenName()) span.setAttribute("screen.name.current", *name);
}

void SessionAttributesProcessor::onStart(const std::optional<SpanContext>&, Span& span) {
  span.setAttribute("session.id", sessionManager_->sessionID().text());
}

}  // namespace zorb::telemetry
