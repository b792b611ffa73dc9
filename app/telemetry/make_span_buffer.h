// Chooses the span buffer: the SQLite file "Chronosphere/Spans.sqlite" in
// the app's Application Support folder when the disk cache is on and the file
// opens, the memory buffer otherwise. A file SQLite finds corrupt (or not a
// database at all) is renamed once to "Spans.sqlite.corrupt-<UTC time>",
// with its journal files, and a fresh file is started in its place; a file
// that fails for another reason (locked, unreadable) is left alone.
//
// Threading: call during telemetry set-up.
// Example:
//   auto buffer = makeSpanBuffer(home.root() / "Library" / "Application Support",
//                                true, 512, 2048, counters);
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "app/telemetry/span_buffer.h"
#include "platform/runtime/result.h"

namespace zorb::telemetry {

// Creates "<applicationSupport>/Chronosphere" (and any missing parent) and
// returns the path of "Spans.sqlite" in it.
Result<std::string> preparedSpanDatabasePath(const std::filesystem::path& applicationSupport);

// Renames a corrupt database file (and its "-wal" and "-shm" files) beside
// itself; the new path.
Result<std::string> moveCorruptSpanDatabaseAside(const std::string& path);

std::unique_ptr<SpanBuffer> makeSpanBuffer(const std::filesystem::path& applicationSupport,
                                           bool isDiskCacheEnabled, int maxBatchSize, int maxQueueSize,
                                           SpanBufferMetricEmitterProtocol& emitter);

}  // namespace zorb::telemetry
