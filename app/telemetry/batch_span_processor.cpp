/*
 * Queues ended spans and passes them to the exporter from a repeating worker tick, an early task
 * for a full batch, or the caller's own thread on a flush. All three go through State::drain,
 * which one mutex serialises, while a second mutex guards the queue and its counters. Worker tasks
 * hold State weakly, so pending ones do not keep it alive.
 */
#include "app/telemetry/batch_span_processor.h"

#include <algorithm>
#include <chrono>

namespace zorb::telemetry {

struct BatchSpanProcessor::State {
  std::shared_ptr<SpanExporter> exporter;
  runtime::Executor& worker;
  Options options;

  mutable std::mutex queueMutex;
  std::deque<SpanData> queue;
  std::int64_t dropped = 0;
  // True from the moment an early export is posted until its task begins, so at most one waits at
  // a time.
  bool exportPosted = false;

  std::mutex exportMutex;  // one exporter call at a time
  std::atomic<bool> stopped{false};

  State(std::shared_ptr<SpanExporter> e, runtime::Executor& w, Options o)
      : exporter(std::move(e)), worker(w), options(o) {}

  // Exports the whole queue, one batch at a time.
  void drain(std::optional<double> timeout) {
    // Taken before queueMutex and held across all batches. The queue lock is released before the
    // exporter runs, so onEnd does not wait for a slow export.
    std::lock_guard exportLock(exportMutex);
    for (;;) {
      std::vector<SpanData> batch;
      {
        std::lock_guard lock(queueMutex);
        // The minimum of 1 keeps the loop moving when the batch size is zero or negative. With
        // 1200 spans and a size of 512, the batches are 512, 512 and 176.
        const auto n = std::min<std::size_t>(queue.size(), static_cast<std::size_t>(std::max(1, options.maxExportBatchSize)));
        batch.assign(std::make_move_iterator(queue.begin()),
                     std::make_move_iterator(queue.begin() + static_cast<std::ptrdiff_t>(n)));
        queue.erase(queue.begin(), queue.begin() + static_cast<std::ptrdiff_t>(n));
      }
      if (batch.empty()) return;
      exporter->exportSpans(batch, timeout);
    }
  }
};

BatchSpanProcessor::BatchSpanProcessor(std::shared_ptr<SpanExporter> exporter, runtime::Executor& worker,
                                       Options options)
    : options_(options), state_(std::make_shared<State>(std::move(exporter), worker, options)) {
  scheduleTick(state_);
}

// Does not flush: spans still queued need a shutdown or forceFlush beforehand.
BatchSpanProcessor::~BatchSpanProcessor() { state_->stopped = true; }

void BatchSpanProcessor::scheduleTick(const std::shared_ptr<State>& state) {
  const auto delay = std::chrono::duration_cast<runtime::Clock::Duration>(
      std::chrono::duration<double>(state->options.scheduleDelay));
  std::weak_ptr<State> weak = state;
  state->worker.postAfter(delay, [weak] {
    auto s = weak.lock();
    if (!s || s->stopped) return;
    s->drain(s->options.exportTimeout);
    // The next tick is set after the drain, so the delay counts from the end of one export, not
    // from its start.
    scheduleTick(s);
  });
}

void BatchSpanProcessor::onEnd(const SpanData& span) {
  if ((span.traceFlags & kSampledFlag) == 0 || state_->stopped) return;
  bool postNow = false;
  {
    std::lock_guard lock(state_->queueMutex);
    if (static_cast<int>(state_->queue.size()) >= options_.maxQueueSize) {
      ++state_->dropped;
      return;
    }
    state_->queue.push_back(span);
    if (static_cast<int>(state_->queue.size()) >= options_.maxExportBatchSize && !state_->exportPosted) {
      state_->exportPosted = postNow = true;
    }
  }
  // Posting happens outside the queue lock because the task takes that lock itself; a worker
  // running it inline would otherwise deadlock.
  if (!postNow) return;
  std::weak_ptr<State> weak = state_;
  state_->worker.post([weak] {
    auto s = weak.lock();
    if (!s) return;
    {
      std::lock_guard lock(s->queueMutex);
      // Cleared before draining, so spans arriving during the export can post another task.
      s->exportPosted = false;
    }
    if (!s->stopped) s->drain(s->options.exportTimeout);
  });
}

void BatchSpanProcessor::forceFlush(std::optional<double> timeoutSeconds) {
  if (state_->stopped) return;
  state_->drain(timeoutSeconds ? timeoutSeconds : std::optional<double>(options_.exportTimeout));
}

void BatchSpanProcessor::shutdown(std::optional<double> timeoutSeconds) {
  if (state_->stopped) return;
  // Must come before stopped is set, since forceFlush returns at once on a stopped processor.
  forceFlush(timeoutSeconds);
  state_->stopped = true;
  // Waits for a drain still running on the worker before the exporter is shut down.
  std::lock_guard exportLock(state_->exportMutex);
  state_->exporter->shutdown(timeoutSeconds);
}

std::int64_t BatchSpanProcessor::droppedCount() const {
  std::lock_guard lock(state_->queueMutex);
  return state_->dropped;
}

std::size_t BatchSpanProcessor::queuedCount() const {
  std::lock_guard lock(state_->queueMutex);
  return state_->queue.size();
}

}  // namespace zorb::telemetry
