/*
 * Collects from a producer and exports the result, repeatedly on the worker and on demand through
 * forceFlush(). Each tick holds the state weakly and schedules its successor, so the chain ends
 * once the reader is stopped or destroyed.
 */
#include "app/telemetry/periodic_metric_reader.h"

#include <atomic>
#include <chrono>
#include <mutex>

namespace zorb::telemetry {

struct PeriodicMetricReader::State {
  std::shared_ptr<MetricExporter> exporter;
  runtime::Executor& worker;
  double interval;
  std::mutex mutex;  // guards producer and serialises exports
  Producer producer;
  std::atomic<bool> stopped{false};

  State(std::shared_ptr<MetricExporter> e, runtime::Executor& w, double i)
      : exporter(std::move(e)), worker(w), interval(i) {}

  bool collectAndExport() {
    // Held through both collecting and exporting, so the producer must not call back into
    // setProducer() or forceFlush(), which would lock it again.
    std::lock_guard lock(mutex);
    // Having no producer or no metrics counts as success.
    if (!producer) return true;
    const auto metrics = producer();
    if (metrics.empty()) return true;
    return exporter->exportMetrics(metrics);
  }
};

PeriodicMetricReader::PeriodicMetricReader(std::shared_ptr<MetricExporter> exporter, runtime::Executor& worker,
                                           double intervalSeconds)
    : state_(std::make_shared<State>(std::move(exporter), worker, intervalSeconds)) {
  scheduleTick(state_);
}

PeriodicMetricReader::~PeriodicMetricReader() { state_->stopped = true; }

void PeriodicMetricReader::scheduleTick(const std::shared_ptr<State>& state) {
  const auto delay = std::chrono::duration_cast<runtime::Clock::Duration>(
      std::chrono::duration<double>(state->interval));
  std::weak_ptr<State> weak = state;
  state->worker.postAfter(delay, [weak] {
    auto s = weak.lock();
    if (!s || s->stopped) return;
    s->collectAndExport();
    // Scheduled after the export, so a slow one delays the next tick and ticks never pile up.
    scheduleTick(s);
  });
}

void PeriodicMetricReader::setProducer(Producer producer) {
  std::lock_guard lock(state_->mutex);
  state_->producer = std::move(producer);
}

double PeriodicMetricReader::interval() const { return state_->interval; }

bool PeriodicMetricReader::forceFlush() {
  if (state_->stopped) return false;
  return state_->collectAndExport();
}

void PeriodicMetricReader::shutdown() {
  // The exchange lets only the first caller reach the exporter.
  if (state_->stopped.exchange(true)) return;
  // Waits for a running export to finish.
  std::lock_guard lock(state_->mutex);
  state_->exporter->shutdown();
}

}  // namespace zorb::telemetry
