/*
 * Gathers a span's settings through chained setters and turns them into a Span in startSpan. There
 * the parent or a fresh draw gives the trace id and the sampler decides; a dropped span leaves
 * early with just its context, while the others get a full record and pass the start processors
 * before the caller sees them.
 */
#include "app/telemetry/span_builder.h"

#include "app/telemetry/random_id_generator.h"

namespace zorb::telemetry {

SpanBuilder::SpanBuilder(std::shared_ptr<TracerSharedState> state, std::string name, std::string scopeName,
                         std::optional<std::string> scopeVersion)
    : state_(std::move(state)),
      name_(std::move(name)),
      scopeName_(std::move(scopeName)),
      scopeVersion_(std::move(scopeVersion)) {}

SpanBuilder& SpanBuilder::setParent(SpanContext parent) {
  parent_ = std::move(parent);
  return *this;
}

SpanBuilder& SpanBuilder::setNoParent() {
  parent_.reset();
  return *this;
}

SpanBuilder& SpanBuilder::setSpanKind(SpanKind kind) {
  kind_ = kind;
  return *this;
}

SpanBuilder& SpanBuilder::setAttribute(const std::string& key, AttributeValue value) {
  attributes_.insert_or_assign(key, std::move(value));
  return *this;
}

SpanBuilder& SpanBuilder::addLink(SpanLink link) {
  links_.push_back(std::move(link));
  return *this;
}

SpanBuilder& SpanBuilder::setStartTime(double startTime) {
  startTime_ = startTime;
  return *this;
}

std::shared_ptr<Span> SpanBuilder::startSpan() {
  // An invalid parent counts as none: the span becomes a root with a trace id of its own.
  const std::optional<SpanContext> parent =
      parent_ && parent_->isValid() ? parent_ : std::optional<SpanContext>();
  SpanContext context;
  context.traceId = parent ? parent->traceId : RandomIdGenerator::traceId();
  context.spanId = RandomIdGenerator::spanId();
  if (parent) context.traceState = parent->traceState;
  // After shutdown the sampler is not asked and the new span records nothing.
  const SamplingDecision decision = state_->isShutdown ? SamplingDecision::drop
                                                       : state_->sampler->shouldSample(parent, context.traceId, name_);
  // A recordOnly span keeps the flag unset but still records, so a processor that tests the flag,
  // such as SimpleSpanProcessor, skips it at its end.
  if (decision == SamplingDecision::recordAndSample) context.traceFlags = kSampledFlag;
  if (decision == SamplingDecision::drop) return std::make_shared<Span>(std::move(context));

  SpanData record;
  record.traceIdHi = context.traceId.hi;
  record.traceIdLo = context.traceId.lo;
  record.spanId = context.spanId;
  record.traceFlags = context.traceFlags;
  record.traceState = context.traceState;
  if (parent) record.parentSpanId = parent->spanId;
  record.hasRemoteParent = parent && parent->isRemote;
  record.resource = state_->resource;
  record.scopeName = scopeName_;
  record.scopeVersion = scopeVersion_;
  record.name = name_;
  record.kind = kind_;
  record.startTime = startTime_ ? *startTime_ : state_->clock->now();
  // Moving hands the collected attributes and links to this span, so use a new builder for the
  // next one.
  record.attributes = std::move(attributes_);
  record.links = std::move(links_);
  auto span = std::make_shared<Span>(state_, std::move(context), std::move(record));
  // Runs last because onStart receives the finished span and may add to it; an attribute set there
  // replaces the builder's value for the same key.
  for (const auto& processor : state_->processors) {
    if (processor->isStartRequired()) processor->onStart(parent, *span);
  }
  return span;
}

}  // namespace zorb::telemetry
