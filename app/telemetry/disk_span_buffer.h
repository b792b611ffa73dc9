// The span buffer in an SQLite file, so spans not yet uploaded survive a
// failed upload and a restart.
//
// Table span (id, timestamp = end time in seconds since 1970, data = the span
// JSON); table span_pop holds the ids of the batch being popped. Every push
// and pop is one transaction; after each push at most `queueSize` rows remain
// (the oldest end times go first, of the stored and the pushed spans alike;
// on equal end times the stored ones first, then the pushed in their order).
// A push works out which spans go before it writes: the stored ones are
// deleted first and the pushed ones that would go are not inserted, so the
// pages the deletion frees take the new rows in the same transaction and are
// written once (deleting after the inserts writes about twice the pages);
// when every stored span goes, the table is emptied in one statement.
// A COMMIT that fails is rolled back, so the next transaction can start: the
// spans of a failed push are counted as failed, and a failed pop returns
// nothing and leaves its rows in place. A push that cannot take the write
// lock within the busy time-out stores nothing and counts its spans failed.
//
// Threading: one thread at a time.
// Ownership: owns its connection; the emitter must outlive the buffer.
// Example:
//   auto buffer = DiskSpanBuffer::open(path, 512, 2048, counters);
//   (*buffer)->push(spans);
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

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
  // How many of the stored rows go, marking the pushed rows that go; at
  // most `over` in all, the oldest of both (the stored ones first on equal
  // end times).
  std::int64_t chooseDropped(std::int64_t over);
  // COMMIT, or ROLLBACK when that fails; true when committed.
  bool commit();

  std::unique_ptr<Database> database_;
  SpanBufferMetricEmitterProtocol& emitter_;
  SpanJsonReader reader_;
  std::string text_;  // scratch of the span being encoded, reused from span to span
  // The pushed spans that encoded: their texts one after another in
  // `texts_`, both kept from push to push so that their room is reused.
  struct Row {
    double endTime;
    std::size_t offset, size;
    bool dropped;
  };
  std::vector<Row> rows_;
  std::string texts_;
  std::vector<std::size_t> byEndTime_;  // indexes into rows_, oldest first
  // Prepared once and reused, the transaction's own statements included.
  std::int64_t queueSize_ = 0;
  std::unique_ptr<Statement> begin_, beginImmediate_, commit_, rollback_, count_, clear_, delete_, insert_, oldest_, overflow_,
      popEmptyReferenceTable_, popPopulateReferenceTable_, popRemoveOriginals_, popSelectOriginals_;
};

}  // namespace zorb::telemetry
