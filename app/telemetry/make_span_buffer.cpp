#include "app/telemetry/make_span_buffer.h"

#include <ctime>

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

Result<std::string> moveCorruptSpanDatabaseAside(const std::string& path) {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&now, &tm);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &tm);
  std::string aside = path + ".corrupt-" + stamp;
  std::error_code ec;
  for (int n = 2; std::filesystem::exists(aside, ec); ++n) aside = path + ".corrupt-" + stamp + "-" + std::to_string(n);
  std::filesystem::rename(path, aside, ec);
  if (ec) return Error("io", "cannot move " + path + " aside: " + ec.message());
  // The journal files belong to the corrupt file; a new database must not
  // pick them up.
  for (const char* suffix : {"-wal", "-shm"}) {
    if (std::filesystem::exists(path + suffix, ec)) std::filesystem::rename(path + suffix, aside + suffix, ec);
  }
  return aside;
}

std::unique_ptr<SpanBuffer> makeSpanBuffer(const std::filesystem::path& applicationSupport,
                                           bool isDiskCacheEnabled, int maxBatchSize, int maxQueueSize,
                                           SpanBufferMetricEmitterProtocol& emitter) {
  if (isDiskCacheEnabled) {
    auto path = preparedSpanDatabasePath(applicationSupport);
    if (path.ok()) {
      auto disk = DiskSpanBuffer::open(path.value(), maxBatchSize, maxQueueSize, emitter);
      if (disk.ok()) return std::move(disk).value();
      // A corrupt file would fail every start the same way: it is moved aside
      // once, kept for inspection, and a fresh file takes its place.
      if (Database::isCorruptFile(path.value())) {
        Result<std::string> aside = moveCorruptSpanDatabaseAside(path.value());
        if (aside.ok()) {
          systemLog("Span database was corrupt; moved to " + aside.value() + ", starting a new one");
          disk = DiskSpanBuffer::open(path.value(), maxBatchSize, maxQueueSize, emitter);
          if (disk.ok()) return std::move(disk).value();
        } else {
          systemLog(aside.error().message());
        }
      }
    }
    systemLog("Failed to initialize disk buffer, defaulting to memory buffer");
  }
  return std::make_unique<MemorySpanBuffer>(maxBatchSize, maxQueueSize, emitter);
}

}  // namespace zorb::telemetry
