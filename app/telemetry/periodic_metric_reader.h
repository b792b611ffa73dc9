// Collects the meter provider's metrics every `interval` and hands them to
// the exporter (nothing is sent while nothing was recorded).
//
// Threading: the ticks run on `worker` (a serial queue in the app, the
// virtual main loop in tests); `forceFlush` and `shutdown` on the caller's
// thread; exports never overlap.
// Ownership: shares the exporter with the queued ticks; the worker must
// outlive the reader. The provider is reached through the producer set by
// the meter provider builder.
// Example:
//   auto reader = std::make_shared<PeriodicMetricReader>(exporter, worker, 5.0);
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "app/telemetry/metric_exporter.h"
#include "platform/runtime/executor.h"

namespace zorb::telemetry {

class PeriodicMetricReader {
 public:
  using Producer = std::function<std::vector<MetricData>()>;

  PeriodicMetricReader(std::shared_ptr<MetricExporter> exporter, runtime::Executor& worker,
                       double intervalSeconds);
  ~PeriodicMetricReader();

  void setProducer(Producer producer);
  double interval() const;
  // Collects and exports now; true when there was nothing to send or the
  // exporter took it.
  bool forceFlush();
  // Stops the ticks and shuts the exporter down, once.
  void shutdown();

 private:
  struct State;
  static void scheduleTick(const std::shared_ptr<State>& state);
  std::shared_ptr<State> state_;
};

}  // namespace zorb::telemetry
