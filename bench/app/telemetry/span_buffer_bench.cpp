// Spans through the disk span buffer (encode, push, pop, decode) against
// plain SQLite inserts of the same encoded rows, each batch in one
// transaction, on a file in the temporary folder. Items per second are
// counted on CPU time; the Time column is wall time (with the disk's syncs).
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <filesystem>
#include <unistd.h>

#include "app/telemetry/disk_span_buffer.h"
#include "app/telemetry/span_json_writer.h"

namespace {

using namespace zorb::telemetry;

constexpr int kBatch = 512;

std::vector<SpanData> makeSpans(int count) {
  std::vector<SpanData> spans;
  for (int i = 0; i < count; ++i) {
    SpanData s;
    s.traceIdHi = 0x1234 + i;
    s.traceIdLo = 0x5678 + i;
    s.spanId = 0x9abc + i;
    s.name = "chat.send";
    s.scopeName = "chronosphere";
    s.scopeVersion = "1.0.0";
    s.resource = {{"service.name", std::string("ZorbApp-iOS")}, {"os.name", std::string("Linux")}};
    s.attributes = {{"session.id", std::string("0af7651916cd43dd8448eb211c80319c")},
                    {"screen.name", std::string("conversation")},
                    {"retries", std::int64_t{i % 3}}};
    s.startTime = 1700000000.0 + i;
    s.endTime = 1700000000.5 + i;
    spans.push_back(std::move(s));
  }
  return spans;
}

std::string tempPath(const char* name) {
  return (std::filesystem::temp_directory_path() /
          (std::string(name) + "-" + std::to_string(::getpid()) + ".sqlite"))
      .string();
}

void removeDatabase(const std::string& path) {
  for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path + suffix);
}

void BM_DiskSpanBufferPushPop(benchmark::State& state) {
  const auto path = tempPath("bench-span-buffer");
  removeDatabase(path);
  SpanBufferCounters counters;
  auto buffer = std::move(DiskSpanBuffer::open(path, kBatch, 2048, counters)).value();
  const auto spans = makeSpans(kBatch);
  for (auto _ : state) {
    buffer->push(spans);
    auto popped = buffer->pop();
    benchmark::DoNotOptimize(popped.data());
  }
  state.SetItemsProcessed(state.iterations() * kBatch);
  buffer.reset();
  removeDatabase(path);
}
BENCHMARK(BM_DiskSpanBufferPushPop)->Unit(benchmark::kMillisecond);

// Push alone: with a queue of one batch, each push also trims the previous
// batch, as the raw case deletes its rows. Each batch ends after the one
// before, as spans do over time: pushed again with the same end times, a
// batch would go in place of only some of the stored spans, the oldest of
// both (then nearly all the pushed ones, which need not be written at all).
void BM_DiskSpanBufferPush(benchmark::State& state) {
  const auto path = tempPath("bench-span-buffer-push");
  removeDatabase(path);
  SpanBufferCounters counters;
  auto buffer = std::move(DiskSpanBuffer::open(path, kBatch, kBatch, counters)).value();
  auto spans = makeSpans(kBatch);
  for (auto _ : state) {
    buffer->push(spans);
    for (auto& span : spans) span.endTime += kBatch;
  }
  state.SetItemsProcessed(state.iterations() * kBatch);
  buffer.reset();
  removeDatabase(path);
}
BENCHMARK(BM_DiskSpanBufferPush)->Unit(benchmark::kMillisecond);

// The encoding share of a push: one batch written to JSON text.
void BM_EncodeSpans(benchmark::State& state) {
  const auto spans = makeSpans(kBatch);
  std::string text;
  for (auto _ : state) {
    for (const auto& span : spans) {
      encodeSpanJson(span, text);
      benchmark::DoNotOptimize(text.data());
    }
  }
  state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_EncodeSpans)->Unit(benchmark::kMicrosecond);

// Push below the queue size: nothing to trim. The table is emptied between
// rounds outside the timing, as in the raw case.
void BM_DiskSpanBufferPushBelowQueueSize(benchmark::State& state) {
  const auto path = tempPath("bench-span-buffer-below");
  removeDatabase(path);
  SpanBufferCounters counters;
  auto buffer = std::move(DiskSpanBuffer::open(path, kBatch, 1 << 30, counters)).value();
  sqlite3* cleaner = nullptr;
  sqlite3_open(path.c_str(), &cleaner);
  const auto spans = makeSpans(kBatch);
  for (auto _ : state) {
    buffer->push(spans);
    state.PauseTiming();
    sqlite3_exec(cleaner, "DELETE FROM span", nullptr, nullptr, nullptr);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kBatch);
  sqlite3_close(cleaner);
  buffer.reset();
  removeDatabase(path);
}
BENCHMARK(BM_DiskSpanBufferPushBelowQueueSize)->Unit(benchmark::kMillisecond);

// Plain inserts of the same encoded rows; `state.range(0)` adds the buffer's
// index on the end time, so the table is the buffer's own.
void BM_RawSqliteInsert(benchmark::State& state) {
  const auto path = tempPath("bench-raw-sqlite");
  removeDatabase(path);
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
  sqlite3_exec(db, "CREATE TABLE span (id INTEGER PRIMARY KEY, timestamp REAL NOT NULL, data TEXT NOT NULL)",
               nullptr, nullptr, nullptr);
  if (state.range(0) != 0) {
    sqlite3_exec(db, "CREATE INDEX span_index_timestamp ON span (timestamp)", nullptr, nullptr, nullptr);
  }
  std::vector<std::pair<double, std::string>> rows;
  for (const auto& s : makeSpans(kBatch)) rows.emplace_back(s.endTime, *encodeSpanJson(s));
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO span (timestamp, data) VALUES (?, ?)", -1, &insert, nullptr);
  for (auto _ : state) {
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    for (const auto& [timestamp, data] : rows) {
      sqlite3_reset(insert);
      sqlite3_bind_double(insert, 1, timestamp);
      sqlite3_bind_text(insert, 2, data.data(), static_cast<int>(data.size()), SQLITE_TRANSIENT);
      sqlite3_step(insert);
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    // Keep the table the same size from one round to the next (untimed).
    state.PauseTiming();
    sqlite3_exec(db, "DELETE FROM span", nullptr, nullptr, nullptr);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kBatch);
  sqlite3_finalize(insert);
  sqlite3_close(db);
  removeDatabase(path);
}
BENCHMARK(BM_RawSqliteInsert)->ArgName("indexed")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The raw insert of the indexed case followed, in the same transaction, by
// the trim the buffer's push makes: the table's rows above one batch counted
// and the oldest of them deleted by one indexed DELETE, each statement
// prepared once. Against this case a push's ratio is the cost of the buffer
// itself; against the raw insert it is that and the trim's own SQLite work.
void BM_RawSqliteInsertAndTrim(benchmark::State& state) {
  const auto path = tempPath("bench-raw-sqlite-trim");
  removeDatabase(path);
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
  sqlite3_exec(db, "CREATE TABLE span (id INTEGER PRIMARY KEY, timestamp REAL NOT NULL, data TEXT NOT NULL)",
               nullptr, nullptr, nullptr);
  sqlite3_exec(db, "CREATE INDEX span_index_timestamp ON span (timestamp)", nullptr, nullptr, nullptr);
  std::vector<std::pair<double, std::string>> rows;
  for (const auto& s : makeSpans(kBatch)) rows.emplace_back(s.endTime, *encodeSpanJson(s));
  sqlite3_stmt* insert = nullptr;
  sqlite3_stmt* overflow = nullptr;
  sqlite3_stmt* trim = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO span (timestamp, data) VALUES (?, ?)", -1, &insert, nullptr);
  sqlite3_prepare_v2(db, ("SELECT (SELECT COUNT(*) FROM span) - " + std::to_string(kBatch)).c_str(), -1, &overflow,
                     nullptr);
  sqlite3_prepare_v2(db, "DELETE FROM span WHERE id IN (SELECT id FROM span ORDER BY timestamp ASC LIMIT ?)", -1,
                     &trim, nullptr);
  for (auto _ : state) {
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    for (const auto& [timestamp, data] : rows) {
      sqlite3_reset(insert);
      sqlite3_bind_double(insert, 1, timestamp);
      sqlite3_bind_text(insert, 2, data.data(), static_cast<int>(data.size()), SQLITE_TRANSIENT);
      sqlite3_step(insert);
    }
    sqlite3_reset(overflow);
    if (sqlite3_step(overflow) == SQLITE_ROW && sqlite3_column_int64(overflow, 0) > 0) {
      sqlite3_reset(trim);
      sqlite3_bind_int64(trim, 1, sqlite3_column_int64(overflow, 0));
      sqlite3_step(trim);
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  }
  state.SetItemsProcessed(state.iterations() * kBatch);
  sqlite3_finalize(insert);
  sqlite3_finalize(overflow);
  sqlite3_finalize(trim);
  sqlite3_close(db);
  removeDatabase(path);
}
BENCHMARK(BM_RawSqliteInsertAndTrim)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
