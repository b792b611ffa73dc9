/*
 * Picks one of five samplers from the parent context and passes the question on unchanged, so the
 * decision is the delegate's own. The delegates are set in the constructor and only read
 * afterwards.
 */
#include "app/telemetry/sampler.h"

namespace zorb::telemetry {

// A null delegate is replaced by its default, but `root` has none and is dereferenced later, so it
// must not be null.
ParentBasedSampler::ParentBasedSampler(std::shared_ptr<Sampler> root, std::shared_ptr<Sampler> remoteParentSampled,
                                       std::shared_ptr<Sampler> remoteParentNotSampled,
                                       std::shared_ptr<Sampler> localParentSampled,
                                       std::shared_ptr<Sampler> localParentNotSampled)
    : root_(std::move(root)),
      remoteParentSampled_(remoteParentSampled ? std::move(remoteParentSampled) : std::make_shared<AlwaysOnSampler>()),
      remoteParentNotSampled_(remoteParentNotSampled ? std::move(remoteParentNotSampled)
                                                     : std::make_shared<AlwaysOffSampler>()),
      localParentSampled_(localParentSampled ? std::move(localParentSampled) : std::make_shared<AlwaysOnSampler>()),
      localParentNotSampled_(localParentNotSampled ? std::move(localParentNotSampled)
                                                   : std::make_shared<AlwaysOffSampler>()) {}

SamplingDecision ParentBasedSampler::shouldSample(const std::optional<SpanContext>& parent, const TraceId& traceId,
                                                  const std::string& name) const {
  // An invalid parent context counts as no parent.
  if (!parent || !parent->isValid()) return root_->shouldSample(parent, traceId, name);
  // For example, a remote parent without the sampled flag goes to remoteParentNotSampled_, which
  // drops the span by default.
  const Sampler& delegate = parent->isRemote
                                ? (parent->isSampled() ? *remoteParentSampled_ : *remoteParentNotSampled_)
                                : (parent->isSampled() ? *localParentSampled_ : *localParentNotSampled_);
  return delegate.shouldSample(parent, traceId, name);
}

std::string ParentBasedSampler::description() const {
  return "ParentBased{root=" + root_->description() + "}";
}

}  // namespace zorb::telemetry
