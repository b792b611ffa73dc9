// PropertyAnimator: an animation that can be started later, paused,
// scrubbed, continued or stopped, built on a ViewAnimator.
//
// Lives on the main loop. Holds its animator strongly; completions run once.
// Once inactive again (run to its end, stopped without finishing, or
// finished after a stop) it has no animations left and can be given new
// ones and started again, so one animator serves a series of motions.
//
//   PropertyAnimator slide(animator, {.duration = 0.45, .timing = Timing::easeOut()});
//   slide.addAnimations([&] { sheet->setCenter({195, 600}); });
//   slide.addCompletion([&](AnimatingPosition p) { ... });
//   slide.startAnimation();
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/ui/animation/view_animator.h"

namespace zorb::ui {

enum class AnimatingState { inactive, active, stopped };
enum class AnimatingPosition { end, start, current };

class PropertyAnimator {
 public:
  PropertyAnimator(std::shared_ptr<ViewAnimator> animator, AnimationParameters parameters)
      : animator_(std::move(animator)), parameters_(std::move(parameters)) {}

  void addAnimations(std::function<void()> animations);
  void addCompletion(std::function<void(AnimatingPosition)> completion);

  AnimatingState state() const { return state_; }
  bool isRunning() const { return running_; }
  const AnimationParameters& parameters() const { return parameters_; }

  void startAnimation(double afterDelay = 0);
  void pauseAnimation();
  // Scrubs a paused (or not yet started) animation.
  void setFractionComplete(double fraction);
  double fractionComplete() const { return fraction_; }
  void continueAnimation();
  // Stops where it is. Without finishing, the animator becomes inactive and
  // no completion runs; otherwise it waits in `stopped` for finishAnimation.
  void stopAnimation(bool withoutFinishing);
  void finishAnimation(AnimatingPosition at);

 private:
  void begin(double delay);
  // Forgets the played animations; the next start begins afresh.
  void reset();
  std::shared_ptr<ViewAnimator> animator_;
  AnimationParameters parameters_;
  std::vector<std::function<void()>> animations_;
  std::vector<std::function<void(AnimatingPosition)>> completions_;
  std::optional<std::size_t> index_;
  AnimatingState state_ = AnimatingState::inactive;
  bool running_ = false;
  double fraction_ = 0;
  std::shared_ptr<bool> generation_ = std::make_shared<bool>(true);
};

}  // namespace zorb::ui
