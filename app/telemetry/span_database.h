// A small SQLite wrapper for the span buffer: a connection opened with its
// set-up statements, and prepared statements executed with bound values.
//
// Failures are values (`DatabaseError`) and each writes one system log line.
//
// Threading: not thread-safe; one user at a time.
// Ownership: `Database` owns its connection and closes it when destroyed,
// after every `Statement` made from it has been destroyed.
// Example:
//   auto db = Database::open(path, {"PRAGMA journal_mode=WAL"});
//   auto insert = db->prepare("INSERT INTO span (timestamp, data) VALUES (?, ?)");
//   insert->execute({1.5, std::string("{}")});
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/runtime/result.h"

struct sqlite3;
struct sqlite3_stmt;

namespace zorb::telemetry {

enum class DatabaseError { connection, statementExecution, statementPreparation };

// Text is bound as text of its exact bytes.
using DatabaseValue = std::variant<std::int64_t, double, std::string>;

class Statement {
 public:
  explicit Statement(sqlite3_stmt* statement) : statement_(statement) {}
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  // Resets, rebinds when values are given, steps once; true on a row or done.
  bool execute(const std::vector<DatabaseValue>& values = {});
  // The same for values given as arguments, without allocating: integers,
  // doubles and text (bound as its exact bytes).
  template <class... Values>
  bool executeWith(const Values&... values) {
    rebind();
    int index = 0;
    (bindValue(values, ++index), ...);
    return step();
  }
  // As `executeWith`, for a statement that yields no row: text is bound
  // without a copy, for this step only (the bindings are cleared after it),
  // so it need only live through the call.
  template <class... Values>
  bool executeBorrowed(const Values&... values) {
    rebind();
    int index = 0;
    (bindBorrowed(values, ++index), ...);
    const bool done = step();
    unbind();
    return done;
  }
  // Resets and binds the values (as `executeWith`) without stepping: the
  // rows then come with `next`.
  template <class... Values>
  void rebindWith(const Values&... values) {
    rebind();
    int index = 0;
    (bindValue(values, ++index), ...);
  }
  // Steps again; true while it yields rows.
  bool next();
  void reset();
  std::int64_t columnInt(int column) const;
  double columnDouble(int column) const;
  // None when the column is NULL.
  std::optional<std::string> columnText(int column) const;
  // The same without copying; valid until the statement steps or resets.
  std::optional<std::string_view> columnTextView(int column) const;

 private:
  void bind(const DatabaseValue& value, int index);
  void rebind();
  bool step();
  void bindValue(std::int64_t value, int index);
  void bindValue(double value, int index);
  void bindValue(std::string_view value, int index);
  template <class Value>
  void bindBorrowed(const Value& value, int index) {
    bindValue(value, index);
  }
  void bindBorrowed(std::string_view value, int index);
  void unbind();
  sqlite3_stmt* statement_;
};

class Database {
 public:
  static Result<std::unique_ptr<Database>> open(const std::string& path,
                                                const std::vector<std::string>& setup);
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  Result<std::unique_ptr<Statement>> prepare(const std::string& sql);
  // Runs SQL without parameters; true on success.
  bool exec(const std::string& sql);
  sqlite3* handle() const { return db_; }
  // True when the last statement failed because another connection held a
  // lock past the busy time-out.
  bool isLocked() const;

  // Whether the file at `path` exists and SQLite finds it is not a database
  // or is corrupt (as opposed to locked, unreadable or missing). Opens it
  // read-only and changes nothing.
  static bool isCorruptFile(const std::string& path);

 private:
  explicit Database(sqlite3* db) : db_(db) {}
  sqlite3* db_;
};

// The error value for a `DatabaseError`, domain "database".
Error databaseError(DatabaseError error, std::string message);
std::optional<DatabaseError> databaseErrorKind(const Error& error);

}  // namespace zorb::telemetry
