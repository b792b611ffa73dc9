/*
 * Keeps observers in registration order under one mutex, which post holds only while copying the
 * matching ones.
 */
#include "platform/foundation/notification_center.h"

#include <algorithm>

namespace zorb::foundation {

NotificationCenter& NotificationCenter::defaultCenter() {
  // Never deleted, so it outlives static destructors that may still use it.
  static auto* center = new NotificationCenter;
  return *center;
}

NotificationCenter::Token NotificationCenter::addObserver(std::string_view name, std::function<void()> observer) {
  std::lock_guard lock(mutex_);
  const Token token = next_++;
  entries_.push_back({token, std::string(name), std::move(observer)});
  return token;
}

void NotificationCenter::removeObserver(Token token) {
  std::lock_guard lock(mutex_);
  std::erase_if(entries_, [token](const Entry& e) { return e.token == token; });
}

void NotificationCenter::post(std::string_view name) {
  std::vector<std::function<void()>> observers;
  {
    std::lock_guard lock(mutex_);
    for (const auto& e : entries_) {
      if (e.name == name) observers.push_back(e.observer);
    }
  }
  // Called after the lock is released, so an observer may add or remove observers without
  // deadlock; one removed meanwhile can still run from the copy.
  for (const auto& observer : observers) observer();
}

}  // namespace zorb::foundation
