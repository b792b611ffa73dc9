// PercentCountUp: the percentage text of a video being generated, counting
// smoothly toward each new value: every 0.1 s the shown value closes a
// tenth of the distance to the target (shown rounded, halves away from
// zero), settling on the target once within 0.1 of it. A value at or below
// zero, a value lower than the one shown, or an immediate request jumps
// there at once.
//
// Shared by the make-video button and the tile's pill. Lives on the main
// loop; the timer holds the count-up weakly, and `onChange` is called with
// each new text (the owner redraws and asks for layout).
//
//   PercentCountUp count(timeline, [&](const std::string& t) { label->setText(t); });
//   count.start(50, false);  // "5%", "10%", "14%" ... "50%"
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "app/ui/kit/repeating_timer.h"
#include "platform/ui/views/timeline.h"

namespace zorb::imagegen {

class PercentCountUp {
 public:
  static constexpr double kTickInterval = 0.1;

  PercentCountUp(ui::Timeline& timeline, std::function<void(const std::string&)> onChange);

  // Moves toward `percent` (counting up), or shows it at once.
  void start(int percent, bool immediately);
  // Stops counting, resets both values to 0 and shows `text`.
  void stop(const std::string& text);

  double currentAnimatedProgress() const { return s_->current; }
  double targetProgress() const { return s_->target; }
  bool isCounting() const { return s_->timer != nullptr; }
  const std::string& text() const { return s_->text; }

 private:
  struct State {
    double current = 0;
    double target = 0;
    std::string text = "0%";
    std::unique_ptr<appui::RepeatingTimer> timer;
    std::function<void(const std::string&)> onChange;
    void show(std::string t) {
      text = std::move(t);
      if (onChange) onChange(text);
    }
  };
  static void tick(const std::shared_ptr<State>& state);

  ui::Timeline& timeline_;
  std::shared_ptr<State> s_ = std::make_shared<State>();
};

}  // namespace zorb::imagegen
