#include "app/telemetry/disk_span_buffer.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <string_view>

#include "app/telemetry/span_json_writer.h"
#include "app/telemetry/system_log.h"

namespace zorb::telemetry {

Result<std::unique_ptr<DiskSpanBuffer>> DiskSpanBuffer::open(const std::string& path, int batchSize,
                                                             int queueSize,
                                                             SpanBufferMetricEmitterProtocol& emitter) {
  auto database = Database::open(
      path, {"PRAGMA journal_mode=WAL",
             "CREATE TABLE IF NOT EXISTS span (id INTEGER PRIMARY KEY, timestamp REAL NOT NULL, data TEXT NOT NULL)",
             "CREATE TABLE IF NOT EXISTS span_pop (id INTEGER NOT NULL)",
             "CREATE INDEX IF NOT EXISTS span_index_timestamp ON span (timestamp)"});
  if (!database.ok()) return database.error();
  std::unique_ptr<DiskSpanBuffer> buffer(new DiskSpanBuffer(std::move(database).value(), emitter));
  buffer->queueSize_ = queueSize;
  struct Entry {
    std::unique_ptr<Statement>* field;
    std::string sql;
  };
  const Entry entries[] = {
      {&buffer->begin_, "BEGIN"},
      {&buffer->beginImmediate_, "BEGIN IMMEDIATE"},
      {&buffer->commit_, "COMMIT"},
      {&buffer->rollback_, "ROLLBACK"},
      {&buffer->count_, "SELECT EXISTS (SELECT 1 FROM span)"},
      {&buffer->delete_, "DELETE FROM span WHERE id IN (SELECT id FROM span ORDER BY timestamp ASC LIMIT ?)"},
      {&buffer->clear_, "DELETE FROM span"},
      {&buffer->insert_, "INSERT INTO span (timestamp, data) VALUES (?, ?)"},
      {&buffer->oldest_, "SELECT timestamp FROM span ORDER BY timestamp ASC LIMIT ?"},
      {&buffer->overflow_, "SELECT (SELECT COUNT(*) FROM span) - " + std::to_string(queueSize)},
      {&buffer->popEmptyReferenceTable_, "DELETE FROM span_pop"},
      {&buffer->popPopulateReferenceTable_,
       "INSERT INTO span_pop SELECT id FROM span ORDER BY timestamp ASC LIMIT " + std::to_string(batchSize)},
      {&buffer->popRemoveOriginals_, "DELETE FROM span WHERE id IN (SELECT id FROM span_pop)"},
      {&buffer->popSelectOriginals_,
       "SELECT data FROM span WHERE id IN (SELECT id FROM span_pop) ORDER BY timestamp ASC"},
  };
  for (const auto& entry : entries) {
    auto statement = buffer->database_->prepare(entry.sql);
    if (!statement.ok()) return statement.error();
    *entry.field = std::move(statement).value();
  }
  return buffer;
}

DiskSpanBuffer::DiskSpanBuffer(std::unique_ptr<Database> database, SpanBufferMetricEmitterProtocol& emitter)
    : database_(std::move(database)), emitter_(emitter) {}

DiskSpanBuffer::~DiskSpanBuffer() {
  // Statements are finalised before the connection closes.
  begin_.reset(), beginImmediate_.reset(), commit_.reset(), rollback_.reset();
  count_.reset(), clear_.reset(), delete_.reset(), insert_.reset(), oldest_.reset(), overflow_.reset();
  popEmptyReferenceTable_.reset(), popPopulateReferenceTable_.reset();
  popRemoveOriginals_.reset(), popSelectOriginals_.reset();
  database_.reset();
}

bool DiskSpanBuffer::begin() {
  const bool begun = begin_->execute();
  begin_->reset();
  return begun;
}

bool DiskSpanBuffer::commit() {
  const bool committed = commit_->execute();
  commit_->reset();
  if (committed) return true;
  rollback_->execute();
  rollback_->reset();
  return false;
}

bool DiskSpanBuffer::isEmpty() {
  if (!count_->execute()) return true;
  const bool empty = count_->columnInt(0) == 0;
  count_->reset();
  return empty;
}

std::int64_t DiskSpanBuffer::chooseDropped(std::int64_t over) {
  byEndTime_.resize(rows_.size());
  std::iota(byEndTime_.begin(), byEndTime_.end(), std::size_t{0});
  std::stable_sort(byEndTime_.begin(), byEndTime_.end(),
                   [this](std::size_t a, std::size_t b) { return rows_[a].endTime < rows_[b].endTime; });
  // The stored end times, oldest first, merged with the pushed ones until
  // `over` have gone.
  std::int64_t stored = 0;
  std::size_t pushed = 0;
  oldest_->rebindWith(over);
  bool more = oldest_->next();
  while (stored + static_cast<std::int64_t>(pushed) < over) {
    const bool pushedLeft = pushed < byEndTime_.size();
    if (more && (!pushedLeft || oldest_->columnDouble(0) <= rows_[byEndTime_[pushed]].endTime)) {
      ++stored;
      more = oldest_->next();
    } else if (pushedLeft) {
      rows_[byEndTime_[pushed++]].dropped = true;
    } else {
      break;
    }
  }
  oldest_->reset();
  return stored;
}

void DiskSpanBuffer::push(const std::vector<SpanData>& spans) {
  // Every span is encoded before the transaction, its text after the
  // previous one in one reused room; a span that cannot be encoded (invalid
  // UTF-8, a time that is not finite) is skipped, and counted as stored like
  // the others.
  rows_.clear();
  std::size_t used = 0;
  for (const auto& span : spans) {
    const auto text = encodeSpanJson(span, text_);
    if (!text) continue;
    if (texts_.size() < used + text->size()) texts_.resize(std::max(texts_.size() * 2, used + text->size()));
    std::memcpy(texts_.data() + used, text->data(), text->size());
    rows_.push_back({span.endTime, used, text->size(), false});
    used += text->size();
  }
  const auto total = static_cast<std::int64_t>(spans.size());
  const auto encoded = static_cast<std::int64_t>(rows_.size());
  // The write lock is taken first, so that what is read for the trim is
  // what the transaction writes over.
  const bool begun = beginImmediate_->execute();
  beginImmediate_->reset();
  if (!begun) {
    if (database_->isLocked()) {
      // Another connection kept the write lock past the busy time-out: no
      // insert could be made.
      systemLog("Database span insert failed: some or all spans have not been stored");
      emitter_.recordStored(total - encoded);
      emitter_.recordFailed(encoded);
    } else {
      systemLog("Database span insert failed: cannot start transaction, no spans have been stored");
    }
    return;
  }
  std::int64_t dropped = 0;
  if (overflow_->execute()) {
    const std::int64_t count = overflow_->columnInt(0) + queueSize_;
    const std::int64_t over = count - queueSize_ + encoded;
    overflow_->reset();
    if (over > 0) {
      const std::int64_t stored = chooseDropped(over);
      // When every stored row goes, the table is emptied in one step (SQLite
      // frees its pages whole instead of deleting row by row).
      Statement& trim = stored == count ? *clear_ : *delete_;
      if (stored == 0 || (stored == count ? clear_->execute() : delete_->executeWith(stored))) {
        for (const auto& row : rows_) dropped += row.dropped;
        dropped += stored;
      } else {
        // The stored rows stay, and so do the pushed ones.
        for (auto& row : rows_) row.dropped = false;
      }
      trim.reset();
    }
  }
  overflow_->reset();
  std::int64_t failed = 0;
  bool locked = false;
  for (const auto& row : rows_) {
    if (row.dropped) continue;
    // Once another connection has kept the write lock past the busy
    // time-out, the rest would wait as long again each and fail alike.
    if (locked || !insert_->executeBorrowed(row.endTime, std::string_view(texts_.data() + row.offset, row.size))) {
      ++failed;
      locked = locked || database_->isLocked();
    }
  }
  insert_->reset();
  if (!commit()) {
    // Nothing of this transaction was kept.
    systemLog("Database span insert failed: commit failed, no spans have been stored");
    emitter_.recordStored(0);
    emitter_.recordFailed(total);
    return;
  }
  if (failed > 0) systemLog("Database span insert failed: some or all spans have not been stored");
  if (dropped > 0) emitter_.recordDropped(dropped);
  emitter_.recordStored(total - failed);
  emitter_.recordFailed(failed);
}

std::vector<SpanData> DiskSpanBuffer::pop() {
  std::vector<SpanData> spans;
  if (!begin()) return spans;
  popEmptyReferenceTable_->execute();
  popPopulateReferenceTable_->execute();
  popSelectOriginals_->reset();
  while (popSelectOriginals_->next()) {
    auto text = popSelectOriginals_->columnTextView(0);
    if (!text) continue;
    if (auto span = reader_.decode(*text)) spans.push_back(std::move(*span));
  }
  popSelectOriginals_->reset();
  popRemoveOriginals_->execute();
  popRemoveOriginals_->reset();
  popEmptyReferenceTable_->reset();
  popPopulateReferenceTable_->reset();
  // When the removal cannot be committed the rows stay for a later pop, and
  // this batch is not handed out twice.
  if (!commit()) return {};
  return spans;
}

}  // namespace zorb::telemetry
