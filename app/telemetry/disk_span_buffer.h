// The span buffer in an SQLite file, so spans not yet uploaded survive a
// failed upload and a restart.
//
// Table span (id, timestamp = end time in seconds since 1970, data = the span
// JSON); table span_pop holds the ids of the batch being popped. Every push
// and pop is one transaction; after each push at most `queueSize` rows remain
// (the oldest end times go first). A COMMIT that fails is rolled back, so
// the next transaction can start: the spans of a failed push are counted as
// failed, and a failed pop returns nothing and leaves its rows in place.
//
// Threading: one thread at a time.
// Ownership: owns its connection; the emitter must outlive the buffer.
// Example:
//   auto buffer = DiskSpanBuffer::open(path, 512, 2048, counters);
//   (*buffer)->push(spans);
#pragma once

#include <memory>
#include <string>

#include "app/telemetry/span_buffer.h"
#include "app/telemetry/span_database.h"
#include "app/telemetry/span_json_reader.h"

namespace zorb::telemetry {

class DiskSpanBuffer final : public SpanBuffer {
 public:
  static Result<std::unique_ptr<DiskSpanBuffer>> open(const std::string& path, int batchSize,
                                                      int queueSize,
                                                      SpanBufferMetricEmitterProtocol& emitter);
  ~DiskSpanBuffer() override;

  bool isEmpty() override;
  void push(const std::vector<SpanData>& spans) override;
  std::vector<SpanData> pop() override;

 private:
  DiskSpanBuffer(std::unique_ptr<Database> database, SpanBufferMetricEmitterProtocol& emitter);
  // BEGIN; true when the transaction has started.
  bool begin();
  // COMMIT, or ROLLBACK when that fails; true when committed.
  bool commit();

  std::unique_ptr<Database> database_;
  SpanBufferMetricEmitterProtocol& emitter_;
  SpanJsonReader reader_;
  std::string text_;  // scratch of the span being inserted, reused from span to span
  // Prepared once and reused, the transaction's own statements included.
  std::unique_ptr<Statement> begin_, commit_, rollback_, count_, delete_, insert_, overflow_, popEmptyReferenceTable_,
      popPopulateReferenceTable_, popRemoveOriginals_, popSelectOriginals_;
};

}  // namespace zorb::telemetry
