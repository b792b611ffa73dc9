// One long conversation for new accounts, so the transcript's paging runs
// on real history: "Long conversation", made the first time the account's
// list is asked for, with the given number of finished turns whose prompts
// cycle through plain questions, tables, code, quotes and formulas (the
// scripted assistant answers each as it would live), newest listed first.
//
// Threading: any thread (the store locks). Seeding is once per owner.
//
//   LongConversationSeeder seeder(200);
//   seeder.seedOnce(store, owner);
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <set>
#include <string>
#include <utility>

namespace zorb::devbackend {

class ChatStore;

inline constexpr const char* kLongConversationTitle = "Long conversation";

class LongConversationSeeder {
 public:
  explicit LongConversationSeeder(int turns) : turns_(turns) {}

  int turns() const { return turns_; }
  // Nothing when the count is 0 or the owner was seeded before.
  void seedOnce(ChatStore& store, const std::string& owner);
  // The owners seeded so far, kept with the backend's state; `setSeeded`
  // puts back such a set.
  std::set<std::string> seeded() const {
    std::lock_guard lock(mutex_);
    return seeded_;
  }
  void setSeeded(std::set<std::string> owners) {
    std::lock_guard lock(mutex_);
    ++revision_;
    seeded_ = std::move(owners);
  }
  // Moves with every change to the set of owners seeded (the seeded
  // conversations move the store's own), under the lock: the state keeper
  // builds the file only when it moved.
  std::uint64_t revision() const { return revision_.load(); }

  // The prompt of turn `index` (0 is the first).
  static std::string prompt(int index);

 private:
  int turns_;
  mutable std::mutex mutex_;
  std::set<std::string> seeded_;
  std::atomic<std::uint64_t> revision_{0};
};

}  // namespace zorb::devbackend
