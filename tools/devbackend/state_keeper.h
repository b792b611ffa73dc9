// Keeps the development backend's accounts, anonymous users, conversations,
// scheduled tasks and saved prompts in a folder across runs: `state.json` there is read at
// start, and written again (atomically) within a quarter of a second of any
// change and once more at the end, so a second run knows the users and
// continues the conversations of the first.
//
// One backend at a time keeps a folder: a second one finds it locked and
// runs from memory, saying so. A state file that does not read (not JSON,
// not of this backend's shape, larger than a state file may be) is set
// aside as `state.json.unreadable` (the newest such file kept) and the
// backend starts empty; one that cannot be set aside is left as it is and
// the folder is not kept (never written over with an empty state). A file
// written before tasks were kept (without them) reads, with no tasks.
//
// Every store keeps a revision that each change moves. The keeper's thread
// looks at them four times a second and builds the state (and writes it)
// only when one moved since the last write that succeeded, so a backend at
// rest costs next to nothing however large its state; a write that failed
// is tried again in the next round. The last write, at stop(), builds the
// state whatever the revisions say and writes it when it differs from the
// file.
//
// Threading: the writes run on a thread of the keeper's own; the stores
// guard themselves. activity() may be read from any thread.
//
//   StateKeeper keeper(dir, {.users = &users, .accounts = &accounts, .tasks = &tasks, ...}, log);
//   keeper.start();   // reads what the folder holds
//   ...
//   keeper.stop();    // the last write
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "platform/foundation/file_lock.h"

namespace zorb::devbackend {

class AnonUserRegistry;
class AccountRegistry;
class ChatStore;
class HistorySeeder;
class LongConversationSeeder;
struct TaskStore;

// The lock file in the folder, held by the backend that keeps it.
inline constexpr const char* kStateLockFile = "state.lock";

class StateKeeper {
 public:
  struct Stores {
    AnonUserRegistry* users = nullptr;
    AccountRegistry* accounts = nullptr;
    ChatStore* store = nullptr;
    TaskStore* tasks = nullptr;
    HistorySeeder* history = nullptr;
    LongConversationSeeder* longConversations = nullptr;
  };
  StateKeeper(std::filesystem::path folder, Stores stores, std::function<void(std::string_view)> log);
  ~StateKeeper();
  StateKeeper(const StateKeeper&) = delete;
  StateKeeper& operator=(const StateKeeper&) = delete;

  // Takes the folder (made when missing) and reads its state into the
  // stores; false when the folder cannot be made or is kept by another
  // backend (the stores then stay as they are and nothing is written).
  bool start();
  // Writes the last change and stops keeping the folder.
  void stop();
  // Why start() kept nothing ("the state in DIR is kept by another
  // backend", say); empty while the folder is kept.
  const std::string& problem() const { return problem_; }
  // Whether start() found the folder kept by another backend.
  bool heldByAnother() const { return heldByAnother_; }

  // The stores' state as the file holds it.
  std::string snapshot() const;

  // What the keeper has done so far: the rounds its thread ran (each looks
  // at the stores' revisions) and the states it built (by start(), the
  // rounds that found a change or retried a write, stop(), and calls of
  // snapshot()). For tests and diagnostics: a backend at rest runs rounds
  // and builds nothing.
  struct Activity {
    std::uint64_t rounds = 0;
    std::uint64_t snapshots = 0;
  };
  Activity activity() const { return {rounds_.load(), snapshots_.load()}; }

 private:
  // The stores' revisions, read together.
  struct Revisions {
    std::uint64_t users = 0;
    std::uint64_t accounts = 0;
    std::uint64_t store = 0;
    std::uint64_t tasks = 0;
    std::uint64_t history = 0;
    std::uint64_t longConversations = 0;
    bool operator==(const Revisions&) const = default;
  };
  Revisions revisions() const;
  // False when the file does not read and cannot be set aside either.
  bool read();
  // Whether the file now holds `text` (written, or held already).
  bool write(const std::string& text);
  void run();

  std::filesystem::path folder_;
  Stores stores_;
  std::function<void(std::string_view)> log_;
  std::optional<foundation::FileLock> lock_;
  // What the file holds, and the revisions of the state it was built from.
  std::string written_;
  Revisions writtenRevisions_;
  std::string problem_;
  bool heldByAnother_ = false;
  bool failing_ = false;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::thread writer_;
  std::atomic<std::uint64_t> rounds_{0};
  mutable std::atomic<std::uint64_t> snapshots_{0};
};

}  // namespace zorb::devbackend
