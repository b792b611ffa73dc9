// RepeatingTimer: runs a block every `interval` seconds on a timeline until
// invalidated (or destroyed); `fire` runs it at once without moving the
// schedule.
//
// Main loop only. The block should hold its owner weakly.
//
//   RepeatingTimer timer(window->timeline(), 2.0, [weak] { if (auto v = weak.lock()) v->sweep(); });
//   timer.invalidate();
#pragma once

#include <functional>
#include <memory>

#include "platform/ui/views/timeline.h"

namespace zorb::appui {

class RepeatingTimer {
 public:
  RepeatingTimer(ui::Timeline& timeline, double interval, std::function<void()> block);
  ~RepeatingTimer() { invalidate(); }
  RepeatingTimer(const RepeatingTimer&) = delete;
  RepeatingTimer& operator=(const RepeatingTimer&) = delete;

  void fire();
  void invalidate();
  bool isValid() const { return state_->valid; }
  double interval() const { return state_->interval; }

 private:
  struct State {
    ui::Timeline* timeline;
    double interval;
    std::function<void()> block;
    ui::TimerHandle next;
    bool valid = true;
  };
  static void schedule(const std::shared_ptr<State>& state);
  std::shared_ptr<State> state_;
};

}  // namespace zorb::appui
