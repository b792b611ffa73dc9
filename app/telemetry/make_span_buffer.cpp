#include "app/telemetry/make_span_buffer.h"

#include "app/telemetry/disk_span_buffer.h"
#include "app/telemetry/memory_span_buffer.h"
#include "app/telemetry/system_log.h"

namespace zorb::telemetry {

Result<std::string> preparedSpanDatabasePath(const std::filesystem::path& applicationSupport) {
  std::error_code ec;
  const auto folder = applicationSupport / "Chronosphere";
  std::filesystem::create_directories(folder, ec);
  if (ec) return Error("io", "cannot create " + folder.string() + ": " + ec.message());
  return (folder / "Spans.sqlite").string();
}

std::unique_ptr<SpanBuffer> makeSpanBuffer(const std::filesystem::path& applicationSupport,
                                           bool isDiskCacheEnabled, int maxBatchSize, int maxQueueSize,
                                           SpanBufferMetricEmitterProtocol& emitter) {
  if (isDiskCacheEnabled) {
    auto path = preparedSpanDatabasePath(applicationSupport);
    if (path.ok()) {
      auto disk = DiskSpanBuffer::open(path.value(), maxBatchSize, maxQueueSize, emitter);
      if (disk.ok()) return std::move(disk).value();
    }
    systemLog("Failed to initialize disk buffer, defaulting to memory buffer");
  }
  return std::make_unique<MemorySpanBuffer>(maxBatchSize, maxQueueSize, emitter);
}

}  // namespace zorb::telemetry
