// Where ended spans wait for upload: the buffer interface, and the counters
// every buffer reports (stored, dropped over the queue size, failed).
//
// Threading: a buffer is used by one thread at a time (the exporter's).
// Example:
//   buffer->push(spans);
//   while (!buffer->isEmpty()) upload(buffer->pop());
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "app/telemetry/span_data.h"

namespace zorb::telemetry {

class SpanBufferMetricEmitterProtocol {
 public:
  virtual ~SpanBufferMetricEmitterProtocol() = default;
  virtual void recordDropped(std::int64_t count) = 0;
  virtual void recordStored(std::int64_t count) = 0;
  virtual void recordFailed(std::int64_t count) = 0;
};

// Keeps the three counts in memory; safe from any thread.
class SpanBufferCounters final : public SpanBufferMetricEmitterProtocol {
 public:
  void recordDropped(std::int64_t count) override { dropped += count; }
  void recordStored(std::int64_t count) override { stored += count; }
  void recordFailed(std::int64_t count) override { failed += count; }
  std::atomic<std::int64_t> dropped{0}, stored{0}, failed{0};
};

class SpanBuffer {
 public:
  virtual ~SpanBuffer() = default;
  virtual bool isEmpty() = 0;
  // Stores the spans; past the queue size the oldest (by end time) go.
  virtual void push(const std::vector<SpanData>& spans) = 0;
  // Removes and returns up to one batch, oldest end time first.
  virtual std::vector<SpanData> pop() = 0;
};

}  // namespace zorb::telemetry
