/*
 * Keeps the UI thread's id in one atomic, filled by an explicit bind or by the first check.
 */
#include "platform/ui/views/ui_thread.h"

#include <atomic>
#include <thread>

namespace zorb::ui {

namespace {
std::atomic<std::thread::id> gOwner{};
}

void UiThread::bindToCurrentThread() { gOwner.store(std::this_thread::get_id()); }

bool UiThread::isCurrent() {
  std::thread::id owner = gOwner.load();
  if (owner == std::thread::id()) {
    std::thread::id none{};
    // Only one racing thread can claim an empty owner; the reload shows the loser who won.
    gOwner.compare_exchange_strong(none, std::this_thread::get_id());
    owner = gOwner.load();
  }
  return owner == std::this_thread::get_id();
}

}  // namespace zorb::ui
