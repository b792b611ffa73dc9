/*
 * Tests the span buffers, on disk and in memory, along with the JSON text in which spans are
 * stored. Spans go in through push and come out through pop in batches, oldest end time first;
 * past the queue size the oldest are dropped. The counters passed at opening report drops, stores
 * and failures, and the log sink catches messages. Several tests open a second SQLite connection
 * on the same file to lock it, plant bad rows or make commits fail. The memory buffer also serves
 * as the model for the disk one.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <random>
#include <utility>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/telemetry/disk_span_buffer.h"
#include "app/telemetry/make_span_buffer.h"
#include "app/telemetry/memory_span_buffer.h"
#include "app/telemetry/span_json_reader.h"
#include "app/telemetry/span_json_writer.h"
#include "app/telemetry/system_log.h"
#include "platform/foundation/temp_folder.h"

namespace zorb::telemetry {
namespace {

// Derives the ids from the end time in milliseconds: 5 gives trace 5000 and span 5007. Equal times
// therefore give equal ids, and a negative time must not be passed, since it does not fit the
// unsigned conversion.
SpanData spanEndingAt(double endTime) {
  SpanData s;
  s.traceIdHi = 1;
  s.traceIdLo = static_cast<std::uint64_t>(endTime * 1000);
  s.spanId = static_cast<std::uint64_t>(endTime * 1000) + 7;
  s.name = "span";
  s.scopeName = "zorb";
  s.startTime = endTime - 1;
  s.endTime = endTime;
  return s;
}

// End times rise by one second: first 1000 and count 3 give 1000, 1001 and 1002.
std::vector<SpanData> spansEndingAt(double first, int count) {
  std::vector<SpanData> out;
  for (int i = 0; i < count; ++i) out.push_back(spanEndingAt(first + i));
  return out;
}

std::vector<double> endTimes(const std::vector<SpanData>& spans) {
  std::vector<double> out;
  for (const auto& s : spans) out.push_back(s.endTime);
  return out;
}

// Connections opened while a `ForeignKeysOn` lives enforce foreign keys.
// With them, a deferred foreign-key violation makes COMMIT fail and leaves
// the transaction open, which is how a failed COMMIT looks to the buffer.
int enableForeignKeys(sqlite3* db, char**, const sqlite3_api_routines*) {
  return sqlite3_exec(db, "PRAGMA foreign_keys=ON", nullptr, nullptr, nullptr);
}

struct ForeignKeysOn {
  // The registration is global to the process. Connections that are already open are not touched,
  // so this object must exist before the buffer under test is opened.
  ForeignKeysOn() { sqlite3_auto_extension(reinterpret_cast<void (*)()>(enableForeignKeys)); }
  // Without this, connections of later tests in the same process would enforce foreign keys too.
  ~ForeignKeysOn() { sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(enableForeignKeys)); }
};

// Runs SQL on the buffer's file through a connection of its own.
int rawExec(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
  // Closing at once means no lock outlives the call and disturbs the buffer under test.
  sqlite3_close(db);
  return rc;
}

// The counters and the sink's lines belong to the fixture, and the buffers are locals of the
// tests, so a buffer is gone before what it reports to.
class SpanBufferTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setSystemLogSink([this](std::string_view line) { logLines_.emplace_back(line); });
  }
  void TearDown() override { setSystemLogSink(nullptr); }

  // A failed opening is recorded as a test failure and gives null. The defaults hold four batches
  // of 512 in a queue of 2048.
  std::unique_ptr<DiskSpanBuffer> open(int batch = 512, int queue = 2048) {
    auto buffer = DiskSpanBuffer::open(path_, batch, queue, counters_);
    EXPECT_TRUE(buffer.ok()) << (buffer.ok() ? "" : buffer.error().describe());
    return buffer.ok() ? std::move(buffer).value() : nullptr;
  }
  // Used after the filling pushes, so that the counts which follow belong to a single push.
  void resetCounters() { counters_.dropped = 0, counters_.stored = 0, counters_.failed = 0; }

  foundation::testing::TempFolder folder_;
  std::string path_ = (folder_ / "Spans.sqlite").string();
  SpanBufferCounters counters_;
  std::vector<std::string> logLines_;
};

TEST_F(SpanBufferTest, PushOverTheQueueSizeDropsTheOldestInTheSameTransaction) {
  auto buffer = open();
  // Ends at 1000 to 3044 and leaves room for three more spans.
  buffer->push(spansEndingAt(1000, 2045));
  resetCounters();
  buffer->push(spansEndingAt(5000, 10));
  // 2045 + 10 = 2055, which is 7 over 2048. The ends 1000 to 1006 go, so the first span left is
  // 1007.
  EXPECT_EQ(counters_.dropped, 7);
  EXPECT_EQ(counters_.stored, 10);
  EXPECT_EQ(counters_.failed, 0);
  std::vector<double> all;
  while (!buffer->isEmpty()) {
    auto batch = buffer->pop();
    auto times = endTimes(batch);
    all.insert(all.end(), times.begin(), times.end());
  }
  ASSERT_EQ(all.size(), 2048u);
  EXPECT_EQ(all.front(), 1007);
  EXPECT_EQ(all.back(), 5009);
  EXPECT_TRUE(std::is_sorted(all.begin(), all.end()));
}

// Random pushes over the queue size, with end times older, newer and equal
// to the stored ones, against the memory buffer as the model: both keep
// and hand out the same spans in the same order (on equal end times the
// stored before the pushed, the pushed in their order) and count the same
// drops. One queue of a single batch makes every push replace the table.
TEST_F(SpanBufferTest, PushesOverTheQueueSizeKeepWhatTheMemoryBufferKeeps) {
  // The first queue holds five batches, the second exactly one.
  static const struct { int batch, queue; } cases[] = {{8, 40}, {16, 16}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "batch " << c.batch << ", queue " << c.queue);
    SpanBufferCounters modelCounters, diskCounters;
    MemorySpanBuffer model(c.batch, c.queue, modelCounters);
    const auto path = (folder_ / ("Spans-" + std::to_string(c.queue) + ".sqlite")).string();
    auto disk = DiskSpanBuffer::open(path, c.batch, c.queue, diskCounters);
    ASSERT_TRUE(disk.ok());
    // A fixed seed makes each run take the same steps, so a failing step number can be reproduced.
    std::mt19937 random(11);
    std::uint64_t id = 0;
    // The id is compared along with the time because equal end times are common here, and the
    // order among them is part of what is tested.
    auto idsAndTimes = [](const std::vector<SpanData>& spans) {
      std::vector<std::pair<double, std::uint64_t>> out;
      for (const auto& s : spans) out.emplace_back(s.endTime, s.spanId);
      return out;
    };
    for (int step = 0; step < 60; ++step) {
      // About one step in four pops, from both sides, and the queues must still agree afterwards.
      if (random() % 4 == 0) {
        ASSERT_EQ(idsAndTimes((*disk)->pop()), idsAndTimes(model.pop())) << "step " << step;
        continue;
      }
      // Zero to 23 spans: this covers the empty push as well as a push larger than the whole queue
      // of 16.
      std::vector<SpanData> spans(random() % 24);
      for (auto& s : spans) {
        // Whole seconds from step to step + 19, so successive pushes overlap and often tie.
        s = spanEndingAt(static_cast<double>(step + static_cast<int>(random() % 20)));
        // Replaces the id derived from the time, which would be the same for tied spans.
        s.spanId = ++id;
      }
      (*disk)->push(spans);
      model.push(spans);
      ASSERT_EQ(diskCounters.dropped, modelCounters.dropped) << "step " << step;
      ASSERT_EQ(diskCounters.stored, modelCounters.stored) << "step " << step;
    }
    while (!model.isEmpty()) ASSERT_EQ(idsAndTimes((*disk)->pop()), idsAndTimes(model.pop()));
    // The model ran empty first; this shows that the disk holds no extra rows.
    EXPECT_TRUE((*disk)->isEmpty());
    EXPECT_EQ(diskCounters.failed, 0);
  }
}

TEST_F(SpanBufferTest, PopReturnsOneBatchOfTheOldestInOrder) {
  auto buffer = open();
  auto spans = spansEndingAt(1, 1000);
  // Pushing in shuffled order shows that pop sorts by end time and does not follow insertion
  // order.
  std::shuffle(spans.begin(), spans.end(), std::mt19937(7));
  for (std::size_t i = 0; i < spans.size(); i += 100) {
    buffer->push(std::vector<SpanData>(spans.begin() + i, spans.begin() + i + 100));
  }
  auto batch = buffer->pop();
  ASSERT_EQ(batch.size(), 512u);
  std::vector<double> expected(512);
  // The 512 oldest of 1 to 1000 are 1 to 512, which leaves 1000 - 512 = 488 for the second pop.
  std::iota(expected.begin(), expected.end(), 1.0);
  EXPECT_EQ(endTimes(batch), expected);
  EXPECT_EQ(buffer->pop().size(), 488u);
  EXPECT_TRUE(buffer->isEmpty());
  EXPECT_TRUE(buffer->pop().empty());
}

TEST_F(SpanBufferTest, StoredSpansRoundTripAndSurviveReopening) {
  // Fills the optional fields and uses many attribute kinds, nested and keyed ones included, so
  // that a field lost in storage breaks the equality below. The quarter second is exact in binary.
  SpanData full = spanEndingAt(1700000000.25);
  full.traceState = {{"k", "v"}};
  full.parentSpanId = 99;
  full.resource = {{"service.name", std::string("ZorbApp-iOS")}};
  full.scopeVersion = "1.0.0";
  full.kind = SpanKind::client;
  full.attributes = {{"b", true}, {"i", std::int64_t{-3}}, {"d", 0.5}, {"s", std::string("x")},
                     {"sa", AttributeValue::Storage(std::vector<std::string>{"p", "q"})},
                     {"ba", AttributeValue::Storage(std::vector<bool>{true, false})},
                     {"ia", AttributeValue::Storage(std::vector<std::int64_t>{1, -2})},
                     {"da", AttributeValue::Storage(std::vector<double>{0.25})},
                     {"nested", AttributeValue::Storage(AttributeValue::Array{
                                    AttributeValue::Storage(AttributeValue::Array{1, 2}), "x"})},
                     {"set", AttributeValue::Storage(AttributeValue::Set{{"a", 1}, {"b", "two"}})}};
  full.events = {{1700000000.0, "exception", {{"exception.message", std::string("boom")}}}};
  full.links = {{5, 6, 7, 1, true, {}}};
  full.status = {SpanStatus::Code::error, "span"};
  full.totalRecordedEvents = 1;
  {
    // The block closes this buffer before the file is opened again, so the spans can come only
    // from disk.
    auto buffer = open();
    buffer->push({full, spanEndingAt(1)});
  }
  auto reopened = open();
  auto batch = reopened->pop();
  ASSERT_EQ(batch.size(), 2u);
  // It was pushed first but ends later than the span ending at 1, so it comes second.
  EXPECT_EQ(batch[1], full);
  const auto json = spanToJson(full);
  EXPECT_EQ(json["status"]["error"]["description"], "span");
  // The JSON counts time from another zero than the span does: 1700000000.25 becomes 721692800.25.
  EXPECT_DOUBLE_EQ(json["endTime"].get<double>(), 1700000000.25 - 978307200.0);
  EXPECT_EQ(json["attributes"]["i"]["int"]["_0"], -3);
  // values[0] is the inner array {1, 2}, and values[1] within it is 2.
  EXPECT_EQ(json["attributes"]["nested"]["array"]["_0"]["values"][0]["array"]["_0"]["values"][1]["int"]["_0"], 2);
  EXPECT_EQ(json["attributes"]["set"]["set"]["_0"]["labels"]["b"]["string"]["_0"], "two");
  EXPECT_EQ(json["attributes"]["sa"]["stringArray"]["_0"][1], "q");
  // The direct writer says the same as the document.
  full.name = "quote \" back\\slash\n\x01 \xC3\xA9";
  // The new name mixes a quote, a backslash, a newline, a control byte and a two-byte character,
  // which need different treatment in JSON.
  auto text = encodeSpanJson(full);
  ASSERT_TRUE(text.has_value());
  // Compares parsed documents, so key order and the style of escapes may differ between the two
  // writers.
  EXPECT_EQ(nlohmann::json::parse(*text), spanToJson(full));
  EXPECT_EQ(SpanJsonReader().decode(*text), full);
}

TEST(SpanJsonWriter, LongTextsWithEscapesAndWideCharactersSayWhatTheDocumentSays) {
  // Texts are written a block of bytes at a time: escapes and UTF-8
  // sequences fall on every side of the blocks' edges, and some texts are far
  // longer than the writer's first room. One scratch serves every span.
  static const struct {
    // The pieces are one to eleven bytes long, so their repeats meet a block's edge at different
    // offsets.
    const char* piece;
    int repeat;
  } cases[] = {
      {"\"", 300}, {"\x01", 700}, {"ab\xF0\x9D\x84\x9E", 130}, {"\xE2\x82\xAC\\", 257},
      {"plain text ", 1000}, {"\t\xC3\xA9", 171},
  };
  // Carries over from span to span, also after a failed encoding; leftovers from a longer text
  // must not show up in the next.
  std::string scratch;
  for (const auto& c : cases) {
    // One repeat fewer shifts where the text ends, and half the count gives a shorter text after a
    // longer one.
    for (int count : {c.repeat, c.repeat - 1, c.repeat / 2}) {
      SCOPED_TRACE(std::string(c.piece) + " x " + std::to_string(count));
      std::string text;
      for (int i = 0; i < count; ++i) text += c.piece;
      SpanData span = spanEndingAt(9);
      span.name = text;
      // The key is cut at a whole number of pieces so that no character is split: 130 repeats of
      // the six-byte piece give a key of 65 * 6 = 390 bytes.
      span.attributes = {{text.substr(0, count / 2 * std::strlen(c.piece)), text}};
      auto written = encodeSpanJson(span, scratch);
      ASSERT_TRUE(written.has_value());
      EXPECT_EQ(nlohmann::json::parse(*written), spanToJson(span));
      EXPECT_EQ(SpanJsonReader().decode(*written), span);
      // The same span without the shared scratch must give the same bytes.
      EXPECT_EQ(*written, *encodeSpanJson(span));
      // A sequence cut short at the end of a long text: no text at all.
      span.name = text + "\xF0\x9D";
      // The two added bytes begin a four-byte character that never ends, so the whole span is
      // refused and not shortened.
      EXPECT_FALSE(encodeSpanJson(span, scratch).has_value());
    }
  }
}

TEST(SpanJsonReader, MalformedOrMistypedTextGivesNoSpan) {
  const std::string good = *encodeSpanJson(spanEndingAt(5));
  SpanJsonReader reader;
  ASSERT_TRUE(reader.decode(good).has_value());
  auto replaced = [&](const std::string& from, const std::string& to) {
    std::string s = good;
    // If the searched text is absent, find gives npos and replace throws, so a change in the
    // written format cannot turn a case into a silent pass.
    s.replace(s.find(from), from.size(), to);
    return s;
  };
  // Each case keeps the JSON well formed and breaks one field: an unknown enum word, a number out
  // of range (-1 unsigned, 256 in options) or a value of the wrong type.
  static const struct { const char* from; const char* to; } cases[] = {
      {"\"kind\":\"internal\"", "\"kind\":\"sideways\""},
      {"\"idHi\":1", "\"idHi\":-1"},
      {"\"options\":0", "\"options\":256"},
      {"\"name\":\"span\"", "\"name\":3"},
      {"{\"unset\":{}}", "{\"maybe\":{}}"},
      {"\"attributes\":{}", "\"attributes\":{\"a\":{\"int\":{\"_0\":\"1\"}}}"},
      {"\"attributes\":{}", "\"attributes\":{\"a\":{\"blob\":{\"_0\":1}}}"},
      {"\"events\":[]", "\"events\":{}"},
      {"\"hasEnded\":true", "\"hasEnded\":1"},
  };
  for (const auto& c : cases) EXPECT_FALSE(reader.decode(replaced(c.from, c.to)).has_value()) << c.to;
  // Half of the text is broken JSON, as opposed to the mistyped fields above.
  EXPECT_FALSE(reader.decode(good.substr(0, good.size() / 2)).has_value());
  EXPECT_FALSE(reader.decode("").has_value());
  EXPECT_TRUE(reader.decode(good).has_value());  // the parser is still usable
}

TEST_F(SpanBufferTest, SpansThatCannotBeEncodedAreSkippedButCountedStored) {
  auto buffer = open();
  SpanData bad = spanEndingAt(2);
  bad.attributes = {{"s", std::string("\xC3")}};  // cut UTF-8
  SpanData endless = spanEndingAt(3);
  // JSON has no way to write NaN, so this span fails for another reason than the broken text.
  endless.startTime = std::nan("");
  EXPECT_FALSE(encodeSpanJson(bad).has_value());
  buffer->push({spanEndingAt(1), bad, endless});
  // Three are counted though one row can be read back: an unencodable span is not a storage
  // failure, and counting it as failed would suggest a database problem.
  EXPECT_EQ(counters_.stored, 3);
  EXPECT_EQ(counters_.failed, 0);
  EXPECT_EQ(endTimes(buffer->pop()), (std::vector<double>{1}));
}

TEST_F(SpanBufferTest, RowsThatNoLongerDecodeAreDeletedUnreturned) {
  auto buffer = open();
  buffer->push(spansEndingAt(10, 2));
  // One row is valid JSON with a mistyped field, the other is no JSON at all; both bypass the
  // buffer's own encoder.
  ASSERT_EQ(rawExec(path_, "INSERT INTO span (timestamp, data) VALUES (1, '{\"name\": 3}'),"
                           " (2, 'not json')"),
            SQLITE_OK);
  auto batch = buffer->pop();
  EXPECT_EQ(endTimes(batch), (std::vector<double>{10, 11}));
  // The bad rows must go with the batch; if they stayed, the buffer would never report empty and a
  // drain loop would not end.
  EXPECT_TRUE(buffer->isEmpty());
}

TEST_F(SpanBufferTest, LockedDatabaseCountsFailuresAndLaterBatchesAreKept) {
  auto buffer = open();
  sqlite3* other = nullptr;
  sqlite3_open(path_.c_str(), &other);
  // Takes the write lock at once, so the buffer cannot begin a write of its own while this
  // transaction is open.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  buffer->push(spansEndingAt(1, 2));
  // The whole push fails together. Those spans are not kept for a retry, as the last line shows:
  // only 3 and 4 come back.
  EXPECT_EQ(counters_.failed, 2);
  EXPECT_EQ(counters_.stored, 0);
  EXPECT_FALSE(logLines_.empty());
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);

  buffer->push(spansEndingAt(3, 2));
  EXPECT_EQ(counters_.stored, 2);
  EXPECT_EQ(endTimes(buffer->pop()), (std::vector<double>{3, 4}));
}

TEST_F(SpanBufferTest, AFailedCommitRollsBackSoLaterBatchesAreKept) {
  { auto created = open(); }
  // While refuse_on has a row, every insert into and delete from span adds
  // a row that breaks a deferred foreign key, so that transaction's COMMIT fails.
  ASSERT_EQ(rawExec(path_,
                    "CREATE TABLE refuse_parent (id INTEGER PRIMARY KEY);"
                    "CREATE TABLE refuse_child (pid INTEGER REFERENCES refuse_parent(id) "
                    "DEFERRABLE INITIALLY DEFERRED);"
                    "CREATE TABLE refuse_on (x);"
                    "CREATE TRIGGER refuse_push AFTER INSERT ON span WHEN EXISTS (SELECT 1 FROM refuse_on) "
                    "BEGIN INSERT INTO refuse_child VALUES (1); END;"
                    "CREATE TRIGGER refuse_pop AFTER DELETE ON span WHEN EXISTS (SELECT 1 FROM refuse_on) "
                    "BEGIN INSERT INTO refuse_child VALUES (1); END;"),
            SQLITE_OK);
  // Must come before open(), because only connections opened from here on enforce the key that
  // makes the commit fail.
  ForeignKeysOn foreignKeys;
  auto buffer = open();
  // refuse_on is still empty, so the triggers stay quiet and these three spans commit.
  buffer->push(spansEndingAt(1, 3));
  ASSERT_EQ(rawExec(path_, "INSERT INTO refuse_on VALUES (1)"), SQLITE_OK);
  buffer->push(spansEndingAt(10, 2));
  // The three from before still count as stored; the two refused at COMMIT count as failed.
  EXPECT_EQ(counters_.stored, 3);
  EXPECT_EQ(counters_.failed, 2);
  EXPECT_NE(std::find_if(logLines_.begin(), logLines_.end(),
                         [](const std::string& l) { return l.find("commit failed") != std::string::npos; }),
            logLines_.end());
  // A pop that cannot commit hands out nothing and keeps its rows.
  EXPECT_TRUE(buffer->pop().empty());
  // No transaction was left open: another connection can write again.
  ASSERT_EQ(rawExec(path_, "DELETE FROM refuse_on"), SQLITE_OK);

  buffer->push(spansEndingAt(20, 1));
  EXPECT_EQ(counters_.stored, 4);
  // 10 and 11 were rolled back with their push, while 1 to 3 survived the pop that could not
  // commit.
  EXPECT_EQ(endTimes(buffer->pop()), (std::vector<double>{1, 2, 3, 20}));
  EXPECT_TRUE(buffer->isEmpty());
}

TEST_F(SpanBufferTest, AWriterKilledMidPushLeavesWholeBatchesOnly) {
  {
    auto created = open();  // the schema exists before the writer starts
  }
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    SpanBufferCounters counters;
    // The queue is far larger than the test can fill, so no rows are dropped and the batches on
    // disk stay whole.
    auto buffer = DiskSpanBuffer::open(path_, 512, 1000000, counters);
    // Leaves without running the parent's test code or exit handlers; the parent then sees a
    // normal exit and not a signal.
    if (!buffer.ok()) ::_exit(2);
    // Runs until killed. Round 2 ends at 200 to 249, so the gaps between rounds make batches
    // recognisable.
    for (int round = 0;; ++round) (*buffer)->push(spansEndingAt(round * 100.0, 50));
  }
  // Let the child commit a few batches, then kill it wherever it is.
  std::int64_t rows = 0;
  // Waits for 200 rows, which is four batches, and gives up after 2000 polls if the child never
  // gets that far.
  for (int i = 0; i < 2000 && rows < 200; ++i) {
    ::usleep(1000);
    sqlite3* db = nullptr;
    sqlite3_open(path_.c_str(), &db);
    // The child is writing all the time; a short wait lets the count get through. If it still
    // fails, rows keeps its last value and the loop tries again.
    sqlite3_busy_timeout(db, 100);
    sqlite3_stmt* count = nullptr;
    sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM span", -1, &count, nullptr);
    if (sqlite3_step(count) == SQLITE_ROW) rows = sqlite3_column_int64(count, 0);
    sqlite3_finalize(count);
    sqlite3_close(db);
  }
  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  // Tells the kill apart from the child's own exit with 2, which would mean that it never opened
  // the buffer.
  ASSERT_TRUE(WIFSIGNALED(status));
  ASSERT_GE(rows, 200);

  auto buffer = open(512, 1000000);
  ASSERT_TRUE(buffer);
  std::vector<double> all;
  while (!buffer->isEmpty()) {
    auto batch = buffer->pop();
    // Also ends the loop if a pop fails: an empty batch from a buffer that is not empty would
    // repeat forever.
    ASSERT_FALSE(batch.empty());
    for (const auto& span : batch) all.push_back(span.endTime);
  }
  // Every push was one transaction: whole batches of 50, each complete.
  ASSERT_FALSE(all.empty());
  EXPECT_EQ(all.size() % 50, 0u);
  EXPECT_TRUE(std::is_sorted(all.begin(), all.end()));
  // The last 50 spans must be one round: for round 2 that is 249 - 200 = 49. A torn batch would
  // reach back into the round before.
  EXPECT_EQ(all.back() - all[all.size() - 50], 49);
  sqlite3* db = nullptr;
  sqlite3_open(path_.c_str(), &db);
  sqlite3_stmt* check = nullptr;
  sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr);
  ASSERT_EQ(sqlite3_step(check), SQLITE_ROW);
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(check, 0)), "ok");
  sqlite3_finalize(check);
  sqlite3_close(db);
}

TEST_F(SpanBufferTest, MemoryBufferKeepsTheNewestByEndTime) {
  // Batches of two in a queue of three, which the next push fills exactly.
  MemorySpanBuffer buffer(2, 3, counters_);
  buffer.push(spansEndingAt(10, 3));
  resetCounters();
  buffer.push({spanEndingAt(5)});  // older than all: dropped at once
  EXPECT_EQ(counters_.dropped, 1);
  // The span is dropped, yet it counts as stored: drops are counted in addition and not
  // subtracted.
  EXPECT_EQ(counters_.stored, 1);
  EXPECT_EQ(endTimes(buffer.pop()), (std::vector<double>{10, 11}));
  EXPECT_EQ(endTimes(buffer.pop()), (std::vector<double>{12}));
  EXPECT_TRUE(buffer.isEmpty());
}

TEST_F(SpanBufferTest, BadDatabaseFallsBackToMemory) {
  const auto support = folder_ / "Application Support";
  // The first case puts a file where the folder belongs, so nothing can be created inside it; the
  // second puts a folder where the database file belongs. A null line leaves the first message
  // unchecked.
  static const struct { const char* name; void (*spoil)(const std::filesystem::path&); const char* line; } cases[] = {
      {"folder is a file",
       [](const std::filesystem::path& p) { std::ofstream(p) << "x"; }, nullptr},
      {"database is a folder",
       [](const std::filesystem::path& p) { std::filesystem::create_directories(p / "Chronosphere" / "Spans.sqlite"); },
       "Database open failed: "},  // not corrupt: left in place
  };
  for (const auto& c : cases) {
    // Clears what the previous case left; the two need the same path to be a file and then a
    // folder.
    std::filesystem::remove_all(support);
    c.spoil(support);
    logLines_.clear();
    auto buffer = makeSpanBuffer(support, true, 512, 2048, counters_);
    ASSERT_NE(dynamic_cast<MemorySpanBuffer*>(buffer.get()), nullptr) << c.name;
    ASSERT_FALSE(logLines_.empty()) << c.name;
    EXPECT_EQ(logLines_.back(), "Failed to initialize disk buffer, defaulting to memory buffer");
    if (c.line) {
      // rfind from position 0 can match only at the start, so this is a prefix test; the rest of
      // the message may vary.
      EXPECT_EQ(logLines_.front().rfind(c.line, 0), 0u) << c.name << ": " << logLines_.front();
    }
    buffer->push({spanEndingAt(1)});
    EXPECT_FALSE(buffer->isEmpty());
  }
  std::filesystem::remove_all(support);
  // With the obstacle removed the same call gives a disk buffer again, so an earlier fallback is
  // not remembered.
  auto disk = makeSpanBuffer(support, true, 512, 2048, counters_);
  EXPECT_NE(dynamic_cast<DiskSpanBuffer*>(disk.get()), nullptr);
  EXPECT_TRUE(std::filesystem::exists(support / "Chronosphere" / "Spans.sqlite"));
  EXPECT_NE(dynamic_cast<MemorySpanBuffer*>(makeSpanBuffer(support, false, 1, 1, counters_).get()), nullptr);
}

TEST_F(SpanBufferTest, ACorruptDatabaseIsMovedAsideOnceAndAFreshOneStarted) {
  const auto support = folder_ / "Application Support";
  const auto folder = support / "Chronosphere";
  std::filesystem::create_directories(folder);
  const std::string garbage(4096, 'z');
  // The temporary stream closes at the end of the statement, so the bytes are in the file before
  // the buffer opens it.
  std::ofstream(folder / "Spans.sqlite") << garbage;
  // A journal left beside the bad file must not be applied to the fresh database that takes over
  // its name.
  std::ofstream(folder / "Spans.sqlite-wal") << "stale journal";
  auto buffer = makeSpanBuffer(support, true, 512, 2048, counters_);
  // Corruption does not lead to the memory fallback: the disk buffer continues on a new file.
  ASSERT_NE(dynamic_cast<DiskSpanBuffer*>(buffer.get()), nullptr);
  buffer->push({spanEndingAt(1)});
  EXPECT_EQ(endTimes(buffer->pop()), std::vector<double>{1});

  // The file is kept beside, whole; its journal (when SQLite left one) is
  // not the new file's.
  std::vector<std::filesystem::path> aside;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    // Journal files moved along with the database carry the same prefix and would spoil the count
    // of one.
    if (name.starts_with("Spans.sqlite.corrupt-") && !name.ends_with("-wal") && !name.ends_with("-shm")) {
      aside.push_back(entry.path());
    }
  }
  ASSERT_EQ(aside.size(), 1u);
  std::ifstream in(aside[0]);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), garbage);
  std::ifstream journal(folder / "Spans.sqlite-wal");
  // A missing journal reads as an empty text and passes as well; only the old content is wrong.
  EXPECT_NE(std::string(std::istreambuf_iterator<char>(journal), {}), "stale journal");
  EXPECT_TRUE(std::find_if(logLines_.begin(), logLines_.end(), [](const std::string& line) {
                return line.starts_with("Span database was corrupt; moved to ");
              }) != logLines_.end());

  // The fresh file is kept by the next start.
  buffer.reset();
  logLines_.clear();
  auto next = makeSpanBuffer(support, true, 512, 2048, counters_);
  EXPECT_NE(dynamic_cast<DiskSpanBuffer*>(next.get()), nullptr);
  // No message means that the file was accepted as it stands and not moved aside a second time.
  EXPECT_TRUE(logLines_.empty());
}

}  // namespace
}  // namespace zorb::telemetry
