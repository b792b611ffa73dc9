#include "app/telemetry/memory_span_buffer.h"

#include <algorithm>

namespace zorb::telemetry {

void MemorySpanBuffer::push(const std::vector<SpanData>& spans) {
  buffer_.insert(buffer_.end(), spans.begin(), spans.end());
  std::stable_sort(buffer_.begin(), buffer_.end(),
                   [](const SpanData& a, const SpanData& b) { return a.endTime < b.endTime; });
  const auto over = static_cast<std::int64_t>(buffer_.size()) - maxQueueSize_;
  if (over > 0) {
    buffer_.erase(buffer_.begin(), buffer_.begin() + over);
    emitter_.recordDropped(over);
  }
  emitter_.recordStored(static_cast<std::int64_t>(spans.size()));
}

std::vector<SpanData> MemorySpanBuffer::pop() {
  const auto m = std::min<std::size_t>(buffer_.size(), static_cast<std::size_t>(std::max(batchSizeLimit_, 0)));
  std::vector<SpanData> out(std::make_move_iterator(buffer_.begin()),
                            std::make_move_iterator(buffer_.begin() + static_cast<std::ptrdiff_t>(m)));
  buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(m));
  return out;
}

}  // namespace zorb::telemetry
