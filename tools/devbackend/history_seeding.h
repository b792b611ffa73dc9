// A generated conversation history for new accounts, so the history list,
// its paging and its search run on long, varied lists: titles from a small
// vocabulary (some with asterisks, a line break or right-to-left text),
// creation times spread back over months (newest first in the list), some
// starred, some with audio, and every fifteenth a companion conversation.
//
// Threading: any thread (the store locks). The same seed gives the same
// history.
//
//   HistorySeeder seeder(200);
//   seeder.seedOnce(store, owner);   // 200 conversations, once per owner
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <set>
#include <string>
#include <utility>

#include "tools/devbackend/chat_store.h"

namespace zorb::devbackend {

class HistorySeeder {
 public:
  explicit HistorySeeder(int count, unsigned seed = 7) : count_(count), seed_(seed) {}

  int count() const { return count_; }
  // Seeds the owner's history the first time it is asked for; nothing when
  // the count is 0 or the owner was seeded before.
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

  // The title of generated conversation `index` (0 is the oldest).
  static std::string title(int index, unsigned seed);

 private:
  int count_;
  unsigned seed_;
  mutable std::mutex mutex_;
  std::set<std::string> seeded_;
  std::atomic<std::uint64_t> revision_{0};
};

}  // namespace zorb::devbackend
