// Hands ended, sampled spans to an exporter in batches: spans wait in a
// queue (up to `maxQueueSize`; more are dropped and counted), and every
// `scheduleDelay` the worker exports the queue in batches of at most
// `maxExportBatchSize`, each with `exportTimeout` as the exporter's limit. A
// queue that reaches one batch is exported at once rather than at the next
// tick. Exporter calls never overlap.
//
// Threading: `onEnd` from any thread; the ticks run on `worker` (a serial
// queue in the app, the virtual main loop in tests); `forceFlush` and
// `shutdown` export on the calling thread.
// Ownership: shares the exporter with the queued ticks; the worker must
// outlive the processor. After shutdown nothing more is exported.
// Example:
//   runtime::ThreadPool worker(1, loop);
//   auto processor = std::make_shared<BatchSpanProcessor>(exporter, worker, BatchSpanProcessor::Options{});
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>

#include "app/telemetry/span_exporter.h"
#include "app/telemetry/span_processor.h"
#include "platform/runtime/executor.h"

namespace zorb::telemetry {

class BatchSpanProcessor final : public SpanProcessor {
 public:
  struct Options {
    double scheduleDelay = 5;
    double exportTimeout = 30;
    int maxQueueSize = 2048;
    int maxExportBatchSize = 512;
  };

  BatchSpanProcessor(std::shared_ptr<SpanExporter> exporter, runtime::Executor& worker, Options options);
  ~BatchSpanProcessor() override;

  bool isStartRequired() const override { return false; }
  bool isEndRequired() const override { return true; }
  void onStart(const std::optional<SpanContext>&, Span&) override {}
  void onEnd(const SpanData& span) override;
  void forceFlush(std::optional<double> timeoutSeconds) override;
  void shutdown(std::optional<double> timeoutSeconds) override;

  const Options& options() const { return options_; }
  std::int64_t droppedCount() const;
  std::size_t queuedCount() const;

 private:
  struct State;
  static void scheduleTick(const std::shared_ptr<State>& state);

  Options options_;
  std::shared_ptr<State> state_;
};

}  // namespace zorb::telemetry
