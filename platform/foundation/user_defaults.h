// UserDefaults: the app's persistent key-value store for settings and small
// remembered state.
//
// Values are typed (see DefaultsValue). Every change is written at once to
// one JSON file, atomically (temporary file, fsync, rename), so a crash or a
// kill at any moment leaves the previous or the new file, never a torn one.
// A file that cannot be read as a store (or is larger than
// `maxFileSize`) is never dropped: it is renamed beside the store with a
// timestamp suffix ("settings.json.corrupt-20250101T000000Z"), the entries
// that could be read are kept, and the problem is reported through `onError`
// and movedAsideFile(). A store file that is a symbolic link, a FIFO or
// anything else than a regular file is refused at open, never read.
//
// Several processes may use one store at once (two app processes on one
// home): writers take an advisory lock on the store's lock file (".<name>
// .lock" beside it) and, under it, read the file again and write it with
// their change on top, so a change of one process never undoes another's
// change of a different key. Reads answer from the values as of this
// process's last open or write. Temporary files left by a writer killed
// mid-write are removed on open, under the lock, when no writer can be
// running; a lock that cannot be taken (a read-only folder) is reported and
// the store goes on without it.
//
// Observers are per key: the callback runs after every set or remove of that
// key (also when the value did not change), on the thread that made the
// change, outside the store's lock, so it may read the store or write other
// keys. The returned Cancellable ends the observation (a callback already
// picked for a change in progress on another thread may still run once); it
// may outlive the store.
//
// Threading: all methods may be called from any thread.
// Ownership: the caller owns the store; it holds no thread or timer.
//
// Example:
//   auto defaults = UserDefaults::open(home.documents() / "settings.json");
//   (*defaults)->set("voiceSpeed", 1.5);
//   double speed = (*defaults)->doubleValue("voiceSpeed");   // 0 while absent
//   runtime::Cancellable c = (*defaults)->observe("voiceSpeed", [](const auto& v) { ... });
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/defaults_value.h"
#include "platform/foundation/file_lock.h"
#include "platform/runtime/cancellable.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/result.h"

namespace zorb::foundation {

struct UserDefaultsOptions {
  // Problems that do not stop the store: a corrupt file moved aside, a write
  // that failed (the value stays in memory and the next write retries).
  std::function<void(const Error&)> onError;
  // Wall clock for the timestamp of a moved-aside file; the real clock when null.
  const runtime::Clock* clock = nullptr;
  // A larger store file is moved aside as corrupt instead of being read.
  std::size_t maxFileSize = 16 * 1024 * 1024;
};

class UserDefaults {
 public:
  using Observer = std::function<void(const std::optional<DefaultsValue>&)>;

  // Opens (or starts) the store kept in `file`. Errors only when the file
  // exists but cannot be read (or is not a regular file), or its folder
  // cannot be created.
  static Result<std::unique_ptr<UserDefaults>> open(std::filesystem::path file, UserDefaultsOptions options = {});

  ~UserDefaults();
  UserDefaults(const UserDefaults&) = delete;
  UserDefaults& operator=(const UserDefaults&) = delete;

  std::optional<DefaultsValue> object(std::string_view key) const;
  // Typed readers: absent (or not convertible) reads as false, 0, 0.0.
  bool boolValue(std::string_view key) const;
  std::int64_t integer(std::string_view key) const;
  double doubleValue(std::string_view key) const;
  // Absent (or not convertible) reads as no value.
  std::optional<std::string> string(std::string_view key) const;
  std::optional<Data> data(std::string_view key) const;
  std::optional<DefaultsArray> array(std::string_view key) const;
  std::optional<DefaultsDictionary> dictionary(std::string_view key) const;
  bool contains(std::string_view key) const { return object(key).has_value(); }

  void set(std::string_view key, DefaultsValue value);
  void remove(std::string_view key);

  [[nodiscard]] runtime::Cancellable observe(std::string key, Observer observer);
  // Runs after every set or remove of any key, with that key, as `observe`
  // does (on the changing thread, outside the lock).
  using AnyKeyObserver = std::function<void(std::string_view key)>;
  [[nodiscard]] runtime::Cancellable observeAnyKey(AnyKeyObserver observer);

  const std::filesystem::path& file() const { return file_; }
  // Where a corrupt file was moved when the store was opened.
  const std::optional<std::filesystem::path>& movedAsideFile() const { return movedAside_; }
  // The last write failure, cleared by the next successful write.
  std::optional<Error> lastWriteError() const;

 private:
  struct Observers;
  // The file's content as a store: its entries, and what was wrong with it
  // (empty when nothing).
  struct Loaded {
    DefaultsDictionary values;
    std::string problem;
  };
  UserDefaults(std::filesystem::path file, UserDefaultsOptions options);
  void change(std::string_view key, std::optional<DefaultsValue> value);
  // Reads the file as it is on disk; a missing file is an empty store.
  Result<Loaded> load() const;
  // Renames an unreadable file beside the store and reports it; where it went.
  Result<std::filesystem::path> moveAside(const std::string& problem) const;
  Result<void> persistLocked();
  // The lock across processes; none (reported) when it cannot be taken.
  std::optional<FileLock> lockAcrossProcesses() const;
  void report(const Error& error) const;
  void removeStaleTemporaryFiles() const;

  const std::filesystem::path file_;
  const UserDefaultsOptions options_;
  std::optional<std::filesystem::path> movedAside_;
  mutable std::mutex mutex_;
  DefaultsDictionary values_;
  // Changes made here that are not in the file yet (a write failed): they
  // go on top of the file's content with the next write.
  std::map<std::string, std::optional<DefaultsValue>, std::less<>> unwritten_;
  std::optional<Error> lastWriteError_;
  std::shared_ptr<Observers> observers_;
};

}  // namespace zorb::foundation
