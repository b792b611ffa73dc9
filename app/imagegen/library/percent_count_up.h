// PercentCountUp: the percentage text of a video being generated, counting
// smoothly toward each new value: every 0.1 s the shown value closes a
// tenth of the distance to the target (shown rounded, halves away from
// zero), settling on the target once within 0.1 of it. A value at or below
// zero, a value lower than the one shown, or an immediate request jumps
// there at once.
//
// The count keeps that beat, but the timeline hears of it only on the ticks
// that show a new text: the ticks between (the last few percent, when a
// tenth of the distance is less than one) are counted as they fall due,
// when the count is next read or started again, so the screen shows the
// same text at the same time while no timer fires that changes nothing.
// Watching the view that shows the text, the count also asks for no tick
// while that view cannot be seen (its pill faded out as the video is done):
// it waits for a layout pass of the view's window that finds it seen, then
// shows at once the text counted by then and goes on on its beat.
//
// Shared by the make-video button and the tile's pill. Lives on the main
// loop; the timer holds the count-up weakly, and `onChange` is called with
// each new text (the owner redraws and asks for layout), not again with the
// same one, save an immediate request or a stop.
//
//   PercentCountUp count(timeline, [&](const std::string& t) { label->setText(t); });
//   count.start(50, false);  // "5%", "10%", "14%" ... "50%"
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/views/timeline.h"
#include "platform/ui/views/view.h"
#include "platform/ui/views/window.h"

namespace zorb::imagegen {

class PercentCountUp {
 public:
  static constexpr double kTickInterval = 0.1;

  PercentCountUp(ui::Timeline& timeline, std::function<void(const std::string&)> onChange);

  // Moves toward `percent` (counting up), or shows it at once.
  void start(int percent, bool immediately);
  // Stops counting, resets both values to 0 and shows `text`.
  void stop(const std::string& text);
  // From now on the ticks that fall due while `view` cannot be seen
  // (DisplayLink::canBeSeen) show nothing and ask for no timer.
  void runWhileSeen(std::weak_ptr<const ui::View> view);

  // The value counted so far, its ticks due by now included.
  double currentAnimatedProgress() const;
  double targetProgress() const { return s_->target; }
  // Whether the count has yet to settle on its target.
  bool isCounting() const;
  const std::string& text() const { return s_->text; }

 private:
  // The value after the last tick counted, and when that tick fell (or the
  // count began): the next ticks fall every kTickInterval after it.
  struct Count {
    double current = 0;
    double beat = 0;
    bool counting = false;
  };
  struct State {
    ui::Timeline* timeline;
    Count count;
    double target = 0;
    std::string text = "0%";
    // The next tick that shows a new text, while one is to come.
    ui::TimerHandle next;
    // The view that shows the text, the window it was last seen in, and,
    // while it cannot be seen, the layout passes heard for it.
    std::weak_ptr<const ui::View> view;
    std::weak_ptr<ui::View> seenIn;
    bool waiting = false;
    ui::ObserverToken sight;
    std::function<void(const std::string&)> onChange;
    void show(std::string t) {
      text = std::move(t);
      if (onChange) onChange(text);
    }
  };
  // The count moved on by one tick; no longer counting once it settled.
  static void step(Count& count, double target);
  // The count with its ticks due by `now` counted.
  static Count countedTo(Count count, double target, double now);
  // Asks the timeline for the first tick to come that shows a new text.
  static void scheduleNext(const std::shared_ptr<State>& state);
  // Whether the text can be seen; if not, waits for a layout pass that
  // finds it seen.
  static bool seenOrWait(const std::shared_ptr<State>& state);
  static void lookAgain(const std::shared_ptr<State>& state);
  static void stopWaiting(State& state);
  // The count caught up with now, its text shown, and the next tick asked
  // for.
  static void showCounted(const std::shared_ptr<State>& state);

  ui::Timeline& timeline_;
  std::shared_ptr<State> s_ = std::make_shared<State>();
};

}  // namespace zorb::imagegen
