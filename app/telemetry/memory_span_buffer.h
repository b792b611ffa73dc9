// The span buffer in memory, used when the disk buffer cannot be opened.
// Spans stay sorted by end time (stable for equal times); past the queue size
// the oldest go.
//
// Threading: one thread at a time.
// Ownership: the emitter must outlive the buffer.
// Example:
//   MemorySpanBuffer buffer(512, 2048, counters);
//   buffer.push(spans);
#pragma once

#include "app/telemetry/span_buffer.h"

namespace zorb::telemetry {

class MemorySpanBuffer final : public SpanBuffer {
 public:
  MemorySpanBuffer(int batchSizeLimit, int maxQueueSize, SpanBufferMetricEmitterProtocol& emitter)
      : batchSizeLimit_(batchSizeLimit), maxQueueSize_(maxQueueSize), emitter_(emitter) {}

  bool isEmpty() override { return buffer_.empty(); }
  void push(const std::vector<SpanData>& spans) override;
  std::vector<SpanData> pop() override;

 private:
  int batchSizeLimit_;
  int maxQueueSize_;
  SpanBufferMetricEmitterProtocol& emitter_;
  std::vector<SpanData> buffer_;
};

}  // namespace zorb::telemetry
