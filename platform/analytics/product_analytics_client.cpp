#include "platform/analytics/product_analytics_client.h"

#include <sqlite3.h>

#include <nlohmann/json.hpp>

#include "platform/foundation/uuid.h"

namespace zorb::analytics {
namespace {

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS queue ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " kind TEXT NOT NULL,"
    " json TEXT NOT NULL)";

// A prepared statement finalised on scope exit.
struct Statement {
  Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr); }
  ~Statement() { sqlite3_finalize(stmt); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  sqlite3_stmt* stmt = nullptr;
};

nlohmann::json toJson(const Properties& properties) {
  nlohmann::json out = nlohmann::json::object();
  for (const auto& [key, value] : properties) out[key] = value;
  return out;
}

}  // namespace

Result<std::unique_ptr<ProductAnalyticsClient>> ProductAnalyticsClient::open(
    Options options, runtime::MainLoop& loop, Uploader uploader) {
  sqlite3* db = nullptr;
  if (sqlite3_open(options.databasePath.c_str(), &db) != SQLITE_OK) {
    std::string message = db ? sqlite3_errmsg(db) : "out of memory";
    sqlite3_close(db);
    return Error("sqlite", "cannot open analytics queue: " + message);
  }
  sqlite3_busy_timeout(db, 1000);
  // Events are queued on the main loop, one insert each: a write-ahead log
  // synced at checkpoints keeps each insert from waiting on the disk.
  sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
  char* failure = nullptr;
  if (sqlite3_exec(db, kSchema, nullptr, nullptr, &failure) != SQLITE_OK) {
    std::string message = failure ? failure : "unknown";
    sqlite3_free(failure);
    sqlite3_close(db);
    return Error("sqlite", "cannot create analytics queue: " + message);
  }
  return std::unique_ptr<ProductAnalyticsClient>(
      new ProductAnalyticsClient(std::move(options), loop, std::move(uploader), db));
}

ProductAnalyticsClient::ProductAnalyticsClient(Options options, runtime::MainLoop& loop,
                                               Uploader uploader, sqlite3* db)
    : options_(std::move(options)), loop_(loop), uploader_(std::move(uploader)), db_(db),
      distinctId_(newAnonymousId()) {
  if (options_.flushInterval.count() > 0) {
    timer_ = loop_.scheduleTimer(options_.flushInterval, true, [this] { flush(); });
  }
  if (options_.trackAutomaticEvents) track("$app_open", {});
}

ProductAnalyticsClient::~ProductAnalyticsClient() {
  timer_.cancel();
  sqlite3_close(db_);
}

std::string ProductAnalyticsClient::newAnonymousId() {
  return "$device:" + foundation::Uuid::random().uuidString();
}

void ProductAnalyticsClient::enqueue(const std::string& kind, const std::string& json) {
  loop_.assertCurrent();
  {
    Statement insert(db_, "INSERT INTO queue (kind, json) VALUES (?, ?)");
    sqlite3_bind_text(insert.stmt, 1, kind.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert.stmt, 2, json.c_str(), -1, SQLITE_TRANSIENT);
    if (sqlite3_step(insert.stmt) != SQLITE_DONE) {
      ++dropped_;
      return;
    }
  }
  // Keep the queue bounded: the oldest records go first.
  Statement trim(db_,
                 "DELETE FROM queue WHERE id NOT IN (SELECT id FROM queue ORDER BY id DESC LIMIT ?)");
  sqlite3_bind_int64(trim.stmt, 1, static_cast<sqlite3_int64>(options_.maxQueued));
  if (sqlite3_step(trim.stmt) == SQLITE_DONE) dropped_ += sqlite3_changes(db_);
}

void ProductAnalyticsClient::track(const std::string& event, const Properties& properties) {
  nlohmann::json record{{"event", event}, {"properties", toJson(properties)}};
  record["properties"]["distinct_id"] = distinctId_;
  record["properties"]["$insert_id"] = std::to_string(++sequence_) + "-" + distinctId_;
  enqueue("event", record.dump());
}

void ProductAnalyticsClient::identify(const std::string& distinctId, bool usePeople) {
  const std::string previous = distinctId_;
  distinctId_ = distinctId;
  nlohmann::json record{{"distinct_id", distinctId}, {"anon_distinct_id", previous},
                        {"use_people", usePeople}};
  enqueue("identify", record.dump());
}

void ProductAnalyticsClient::peopleSet(const Properties& properties) {
  nlohmann::json record{{"distinct_id", distinctId_}, {"$set", toJson(properties)}};
  enqueue("people_set", record.dump());
}

void ProductAnalyticsClient::reset() {
  loop_.assertCurrent();
  sqlite3_exec(db_, "DELETE FROM queue", nullptr, nullptr, nullptr);
  distinctId_ = newAnonymousId();
}

std::vector<ProductAnalyticsClient::Record> ProductAnalyticsClient::queued() const {
  std::vector<Record> out;
  Statement select(db_, "SELECT id, kind, json FROM queue ORDER BY id");
  while (sqlite3_step(select.stmt) == SQLITE_ROW) {
    out.push_back({sqlite3_column_int64(select.stmt, 0),
                   reinterpret_cast<const char*>(sqlite3_column_text(select.stmt, 1)),
                   reinterpret_cast<const char*>(sqlite3_column_text(select.stmt, 2))});
  }
  return out;
}

void ProductAnalyticsClient::flush() {
  loop_.assertCurrent();
  if (options_.endpoint.empty() || !uploader_) return;
  for (;;) {
    std::vector<Record> batch;
    {
      Statement select(db_, "SELECT id, kind, json FROM queue ORDER BY id LIMIT ?");
      sqlite3_bind_int64(select.stmt, 1, static_cast<sqlite3_int64>(options_.batchSize));
      while (sqlite3_step(select.stmt) == SQLITE_ROW) {
        batch.push_back({sqlite3_column_int64(select.stmt, 0),
                         reinterpret_cast<const char*>(sqlite3_column_text(select.stmt, 1)),
                         reinterpret_cast<const char*>(sqlite3_column_text(select.stmt, 2))});
      }
    }
    if (batch.empty()) return;
    nlohmann::json body{{"token", options_.token}, {"records", nlohmann::json::array()}};
    for (const auto& r : batch) {
      body["records"].push_back({{"kind", r.kind}, {"data", nlohmann::json::parse(r.json, nullptr, false)}});
    }
    if (!uploader_(options_.endpoint, body.dump())) return;  // kept for the next flush
    Statement remove(db_, "DELETE FROM queue WHERE id <= ?");
    sqlite3_bind_int64(remove.stmt, 1, batch.back().id);
    sqlite3_step(remove.stmt);
  }
}

}  // namespace zorb::analytics
