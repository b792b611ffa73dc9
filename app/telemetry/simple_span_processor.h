// Hands each ended, sampled span to its exporter at once, on the thread that
// ends it (used for the console exporter).
//
// Threading: any thread; exporter calls are serialised.
// Ownership: owns its exporter.
// Example:
//   auto console = std::make_shared<SimpleSpanProcessor>(std::make_shared<ChronosphereStdoutSpanExporter>());
#pragma once

#include <memory>
#include <mutex>

#include "app/telemetry/span_exporter.h"
#include "app/telemetry/span_processor.h"

namespace zorb::telemetry {

class SimpleSpanProcessor final : public SpanProcessor {
 public:
  explicit SimpleSpanProcessor(std::shared_ptr<SpanExporter> exporter) : exporter_(std::move(exporter)) {}

  bool isStartRequired() const override { return false; }
  bool isEndRequired() const override { return true; }
  void onStart(const std::optional<SpanContext>&, Span&) override {}
  void onEnd(const SpanData& span) override {
    if ((span.traceFlags & kSampledFlag) == 0) return;
    std::lock_guard lock(mutex_);
    if (!stopped_) exporter_->exportSpans({span}, std::nullopt);
  }
  void forceFlush(std::optional<double> timeoutSeconds) override {
    std::lock_guard lock(mutex_);
    exporter_->flush(timeoutSeconds);
  }
  void shutdown(std::optional<double> timeoutSeconds) override {
    std::lock_guard lock(mutex_);
    if (stopped_) return;
    stopped_ = true;
    exporter_->shutdown(timeoutSeconds);
  }
  const SpanExporter& exporter() const { return *exporter_; }

 private:
  std::shared_ptr<SpanExporter> exporter_;
  std::mutex mutex_;
  bool stopped_ = false;
};

}  // namespace zorb::telemetry
