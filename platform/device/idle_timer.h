// IdleTimer: the application's idle timer, which dims and locks the screen
// after a while without touches. A screen watched without touching (a call
// with a 3D character) turns it off while it shows and on again as it goes.
//
// A headless machine has no screen lock: the flag is kept for tests and the
// tools to read.
//
// Threading: every method may be called from any thread.
//   IdleTimer::shared().setDisabled(true);
#pragma once

#include <atomic>

namespace zorb::device {

class IdleTimer {
 public:
  // The application's one timer.
  static IdleTimer& shared();

  void setDisabled(bool disabled) { disabled_.store(disabled); }
  bool isDisabled() const { return disabled_.load(); }

 private:
  std::atomic<bool> disabled_{false};
};

}  // namespace zorb::device
