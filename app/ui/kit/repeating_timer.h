// RepeatingTimer: runs a block every `interval` seconds on a timeline until
// invalidated (or destroyed); `fire` runs it at once without moving the
// schedule.
//
// A timer made for a view (`shownIn`) ticks only while that view is in a
// window: `pause` (called from the view's didMoveToWindow as it leaves its
// window) takes its pending tick off the timeline at once, so a view nobody
// can see asks for no frames, not even one to find itself gone; a tick that
// still comes due while the view is in no window runs nothing and leaves
// the timeline without a timer. `resume` (called from didMoveToWindow as
// the view joins a window) starts it again on its old beat: it runs no tick
// at once, so a view that leaves and rejoins its window within one layout
// pass costs nothing, and the next tick falls when it would have without
// the pause. A view that shows a value drawn from the clock (a count of
// seconds) shows it again at once itself.
//
// Main loop only. The block should hold its owner weakly; the view named
// by `shownIn` outlives the timer (it owns it).
//
//   RepeatingTimer timer(window->timeline(), 2.0, [weak] { if (auto v = weak.lock()) v->sweep(); }, view.get());
//   void MyView::didMoveToWindow() { View::didMoveToWindow(); window() ? timer.resume() : timer.pause(); }
#pragma once

#include <functional>
#include <memory>

#include "platform/ui/views/timeline.h"

namespace zorb::ui {
class View;
}

namespace zorb::appui {

class RepeatingTimer {
 public:
  RepeatingTimer(ui::Timeline& timeline, double interval, std::function<void()> block,
                 const ui::View* shownIn = nullptr);
  ~RepeatingTimer() { invalidate(); }
  RepeatingTimer(const RepeatingTimer&) = delete;
  RepeatingTimer& operator=(const RepeatingTimer&) = delete;

  void fire();
  void invalidate();
  // Takes the pending tick off the timeline while the view is in no
  // window; does nothing for a timer with no view, or one already paused.
  void pause();
  // Schedules the next tick on the timer's beat after a pause; does
  // nothing unless paused.
  void resume();
  bool isValid() const { return state_->valid; }
  // Whether the timer waits for its view to join a window.
  bool isPaused() const { return state_->paused; }
  double interval() const { return state_->interval; }

 private:
  struct State {
    ui::Timeline* timeline;
    double interval;
    std::function<void()> block;
    const ui::View* shownIn;
    // When the next tick is (or, paused, was) due.
    double due = 0;
    ui::TimerHandle next;
    bool valid = true;
    bool paused = false;
  };
  static void schedule(const std::shared_ptr<State>& state, double delay);
  std::shared_ptr<State> state_;
};

}  // namespace zorb::appui
