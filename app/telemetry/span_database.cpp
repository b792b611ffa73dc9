/*
 * Wraps the SQLite C interface in a connection and its prepared statements. A statement run goes
 * reset, bind, step and then column reads, because SQLite refuses new bindings while a statement
 * is part-way through its rows. Opening, set-up and preparing report an Error with a log line,
 * while running a statement gives only a bool. After such a false, isLocked reads the reason from
 * the connection, so it must be asked before another call replaces that result.
 */
#include "app/telemetry/span_database.h"

#include <sqlite3.h>

#include "app/telemetry/system_log.h"

namespace zorb::telemetry {

// Codes start at 1, so statementPreparation, whose enum value is 2, becomes 3. databaseErrorKind
// reverses this, and its upper bound of 3 must grow with the enum.
Error databaseError(DatabaseError error, std::string message) {
  return Error("database", std::move(message), static_cast<int>(error) + 1);
}

std::optional<DatabaseError> databaseErrorKind(const Error& error) {
  if (error.domain() != "database" || error.code() < 1 || error.code() > 3) return std::nullopt;
  return static_cast<DatabaseError>(error.code() - 1);
}

Statement::~Statement() { sqlite3_finalize(statement_); }

void Statement::bindValue(std::int64_t value, int index) { sqlite3_bind_int64(statement_, index, value); }

void Statement::bindValue(double value, int index) { sqlite3_bind_double(statement_, index, value); }

// SQLITE_TRANSIENT makes SQLite copy the bytes before returning, so the caller's text may go away
// at once. A view with a null data pointer binds NULL, not empty text.
void Statement::bindValue(std::string_view value, int index) {
  sqlite3_bind_text(statement_, index, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
}

// SQLITE_STATIC keeps only the pointer. The text must outlive the step, and executeBorrowed clears
// the bindings straight afterwards so that no later step reads it.
void Statement::bindBorrowed(std::string_view value, int index) {
  sqlite3_bind_text(statement_, index, value.data(), static_cast<int>(value.size()), SQLITE_STATIC);
}

void Statement::unbind() { sqlite3_clear_bindings(statement_); }

void Statement::bind(const DatabaseValue& value, int index) {
  std::visit([&](const auto& v) { bindValue(v, index); }, value);
}

// A reset alone keeps the old bindings; clearing them makes a parameter that gets no new value
// NULL.
void Statement::rebind() {
  sqlite3_reset(statement_);
  sqlite3_clear_bindings(statement_);
}

// Both results are successes: a query stops at a row, an insert runs through to done.
bool Statement::step() {
  const int rc = sqlite3_step(statement_);
  return rc == SQLITE_ROW || rc == SQLITE_DONE;
}

bool Statement::execute(const std::vector<DatabaseValue>& values) {
  sqlite3_reset(statement_);
  // Without values the earlier bindings stay in force. SQLite numbers parameters from 1, so
  // values[0] goes to index 1.
  if (!values.empty()) {
    sqlite3_clear_bindings(statement_);
    for (std::size_t i = 0; i < values.size(); ++i) bind(values[i], static_cast<int>(i) + 1);
  }
  return step();
}

// False means the end of the rows or an error; the two are not told apart here.
bool Statement::next() { return sqlite3_step(statement_) == SQLITE_ROW; }

void Statement::reset() { sqlite3_reset(statement_); }

std::int64_t Statement::columnInt(int column) const { return sqlite3_column_int64(statement_, column); }

double Statement::columnDouble(int column) const { return sqlite3_column_double(statement_, column); }

std::optional<std::string> Statement::columnText(int column) const {
  const auto* text = sqlite3_column_text(statement_, column);
  if (text == nullptr) return std::nullopt;
  // The byte count is asked for after the text, so it measures the UTF-8 form, and text with
  // embedded nulls keeps its full length.
  return std::string(reinterpret_cast<const char*>(text),
                     static_cast<std::size_t>(sqlite3_column_bytes(statement_, column)));
}

std::optional<std::string_view> Statement::columnTextView(int column) const {
  const auto* text = sqlite3_column_text(statement_, column);
  if (text == nullptr) return std::nullopt;
  return std::string_view(reinterpret_cast<const char*>(text),
                          static_cast<std::size_t>(sqlite3_column_bytes(statement_, column)));
}

Result<std::unique_ptr<Database>> Database::open(const std::string& path,
                                                 const std::vector<std::string>& setup) {
  sqlite3* db = nullptr;
  // One user at a time (see the header): the connection needs no mutex of
  // its own around every call.
  const int rc = sqlite3_open_v2(path.c_str(), &db,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    // SQLite usually hands out a connection even when opening fails, and it must be closed;
    // closing null does nothing.
    sqlite3_close(db);
    const std::string line = std::string("Database open failed: ") + sqlite3_errstr(rc) + "\nPath: " + path;
    systemLog(line);
    return databaseError(DatabaseError::connection, line);
  }
  // A writer holding the file briefly (another process, a checkpoint) is
  // waited for rather than treated as a failure.
  sqlite3_busy_timeout(db, 250);
  // Owned from here on, so the early return from a failed set-up statement also closes the
  // connection.
  std::unique_ptr<Database> database(new Database(db));
  for (const auto& statement : setup) {
    const int step = sqlite3_exec(db, statement.c_str(), nullptr, nullptr, nullptr);
    if (step != SQLITE_OK) {
      const std::string line = std::string("Database setup failed: ") + sqlite3_errstr(step) +
                               "\nLast attempted statement: " + statement;
      systemLog(line);
      return databaseError(DatabaseError::statementExecution, line);
    }
  }
  return database;
}

// sqlite3_close refuses while a prepared statement remains, which would leave the connection open;
// hence statements must go first.
Database::~Database() { sqlite3_close(db_); }

Result<std::unique_ptr<Statement>> Database::prepare(const std::string& sql) {
  sqlite3_stmt* statement = nullptr;
  const int rc = sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr);
  if (rc != SQLITE_OK) {
    sqlite3_finalize(statement);
    const std::string line =
        std::string("Database failed preparing statement: ") + sqlite3_errstr(rc) + "\nStatement: " + sql;
    systemLog(line);
    return databaseError(DatabaseError::statementPreparation, line);
  }
  return std::make_unique<Statement>(statement);
}

bool Database::isLocked() const {
  // The low byte is the primary code: the extended code 517 (SQLITE_BUSY_SNAPSHOT) becomes 5,
  // SQLITE_BUSY.
  const int rc = sqlite3_errcode(db_) & 0xFF;
  return rc == SQLITE_BUSY || rc == SQLITE_LOCKED;
}

bool Database::isCorruptFile(const std::string& path) {
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  if (rc == SQLITE_OK) {
    sqlite3_busy_timeout(db, 250);
    rc = sqlite3_exec(db, "PRAGMA schema_version", nullptr, nullptr, nullptr);
  }
  sqlite3_close(db);
  rc &= 0xFF;
  return rc == SQLITE_NOTADB || rc == SQLITE_CORRUPT;
}

bool Database::exec(const std::string& sql) {
  return sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

}  // namespace zorb::telemetry
