// Samplers decide, when a span starts, whether it is recorded and exported:
// always, never, or after its parent (the parent-based sampler, which asks
// its root sampler only for spans without a parent).
//
// Threading: samplers are immutable; any thread.
// Ownership: shared (std::shared_ptr); the parent-based sampler shares its
// delegates.
// Example:
//   auto sampler = std::make_shared<ParentBasedSampler>(std::make_shared<AlwaysOnSampler>());
//   sampler->shouldSample(std::nullopt, traceId, "chat.send");  // recordAndSample
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/telemetry/span_context.h"

namespace zorb::telemetry {

enum class SamplingDecision { drop, recordOnly, recordAndSample };

class Sampler {
 public:
  virtual ~Sampler() = default;
  // `parent`: the parent's context when the span has a valid parent.
  virtual SamplingDecision shouldSample(const std::optional<SpanContext>& parent, const TraceId& traceId,
                                        const std::string& name) const = 0;
  virtual std::string description() const = 0;
};

class AlwaysOnSampler final : public Sampler {
 public:
  SamplingDecision shouldSample(const std::optional<SpanContext>&, const TraceId&,
                                const std::string&) const override {
    return SamplingDecision::recordAndSample;
  }
  std::string description() const override { return "AlwaysOnSampler"; }
};

class AlwaysOffSampler final : public Sampler {
 public:
  SamplingDecision shouldSample(const std::optional<SpanContext>&, const TraceId&,
                                const std::string&) const override {
    return SamplingDecision::drop;
  }
  std::string description() const override { return "AlwaysOffSampler"; }
};

// Root spans go to `root`; a span with a parent follows the delegate for its
// parent's origin (remote or local) and sampled flag. The delegates default
// to always-on for sampled parents and always-off for unsampled ones.
class ParentBasedSampler final : public Sampler {
 public:
  explicit ParentBasedSampler(std::shared_ptr<Sampler> root,
                              std::shared_ptr<Sampler> remoteParentSampled = nullptr,
                              std::shared_ptr<Sampler> remoteParentNotSampled = nullptr,
                              std::shared_ptr<Sampler> localParentSampled = nullptr,
                              std::shared_ptr<Sampler> localParentNotSampled = nullptr);
  SamplingDecision shouldSample(const std::optional<SpanContext>& parent, const TraceId& traceId,
                                const std::string& name) const override;
  std::string description() const override;

 private:
  std::shared_ptr<Sampler> root_, remoteParentSampled_, remoteParentNotSampled_, localParentSampled_,
      localParentNotSampled_;
};

}  // namespace zorb::telemetry
