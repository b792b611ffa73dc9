/*
 * Changes a span's record under its lock until end closes it and hands a copy to the processors.
 * The mutators first test isRecording, which is fixed at construction, and then ended_ under the
 * lock, so a change racing with end is either in the finished record or ignored.
 */
#include "app/telemetry/span.h"

namespace zorb::telemetry {

Span::Span(std::shared_ptr<TracerSharedState> state, SpanContext context, SpanData record)
    : state_(std::move(state)), context_(std::move(context)), record_(std::move(record)) {
  record_.hasEnded = false;
  // The counts start from what the record already holds: three attributes set before the start
  // give 3.
  record_.totalAttributeCount = static_cast<std::int64_t>(record_.attributes.size());
  record_.totalRecordedLinks = static_cast<std::int64_t>(record_.links.size());
}

void Span::setAttribute(const std::string& key, AttributeValue value) {
  if (!isRecording()) return;
  std::lock_guard lock(mutex_);
  if (ended_) return;
  // Replacing a key's value is not another attribute.
  if (record_.attributes.insert_or_assign(key, std::move(value)).second) ++record_.totalAttributeCount;
}

void Span::addEvent(const std::string& name, Attributes attributes) {
  if (!isRecording()) return;
  const double now = state_->clock->now();
  std::lock_guard lock(mutex_);
  if (ended_) return;
  record_.events.push_back({now, name, std::move(attributes)});
  ++record_.totalRecordedEvents;
}

void Span::recordException(const Error& error, Attributes attributes) {
  Attributes event{{"exception.type", error.domain()}, {"exception.message", error.describe()}};
  // The caller's attributes win: passing "exception.message" replaces the error's description.
  for (auto& [k, v] : attributes) event.insert_or_assign(k, std::move(v));
  addEvent("exception", std::move(event));
}

void Span::setStatus(SpanStatus status) {
  if (!isRecording()) return;
  std::lock_guard lock(mutex_);
  if (!ended_) record_.status = std::move(status);
}

void Span::end(std::optional<double> endTime) {
  if (!isRecording()) return;
  const double now = endTime ? *endTime : state_->clock->now();
  SpanData finished;
  {
    std::lock_guard lock(mutex_);
    // When two threads end the span, the second to get the lock leaves here, so the processors
    // receive it once.
    if (ended_) return;
    ended_ = true;
    record_.endTime = now;
    record_.hasEnded = true;
    // The copy lets the processors run outside the lock, where they can call this span's methods
    // without a deadlock.
    finished = record_;
  }
  for (const auto& processor : state_->processors) {
    if (processor->isEndRequired()) processor->onEnd(finished);
  }
}

bool Span::hasEnded() const {
  std::lock_guard lock(mutex_);
  return ended_;
}

SpanData Span::toSpanData() const {
  std::lock_guard lock(mutex_);
  return record_;
}

}  // namespace zorb::telemetry
