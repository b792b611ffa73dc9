/*
 * Drives one ViewAnimator animation at a time through index_. The first start, pause or scrub runs
 * the gathered blocks through begin; later calls act on that same animation until reset clears the
 * index. A stop that is still to be finished leaves the state at stopped, where starting does
 * nothing until finishAnimation is called.
 */
#include "platform/ui/animation/property_animator.h"

namespace zorb::ui {

void PropertyAnimator::addAnimations(std::function<void()> animations) {
  animations_.push_back(std::move(animations));
}

void PropertyAnimator::addCompletion(std::function<void(AnimatingPosition)> completion) {
  completions_.push_back(std::move(completion));
}

void PropertyAnimator::begin(double delay) {
  AnimationParameters p = parameters_;
  p.delay = delay;
  auto animations = animations_;
  // Expires when this object is destroyed or stopAnimation replaces generation_, so a late
  // callback returns before it touches any member.
  std::weak_ptr<bool> alive = generation_;
  index_ = animator_->animate(p, [&] {
    for (auto& a : animations) a();
  }, [this, alive](bool finished) {
    if (auto a = alive.lock(); !a || !*a) return;
    if (!finished) return;
    running_ = false;
    state_ = AnimatingState::inactive;
    fraction_ = 1;
    reset();
    // Moved out after the reset, so a completion can add new blocks and start the next motion
    // without disturbing this loop.
    auto completions = std::move(completions_);
    for (auto& c : completions) c(AnimatingPosition::end);
  });
  state_ = AnimatingState::active;
}

void PropertyAnimator::reset() {
  index_.reset();
  animations_.clear();
}

void PropertyAnimator::startAnimation(double afterDelay) {
  if (state_ == AnimatingState::stopped) return;
  if (!index_) {
    begin(afterDelay);
  } else {
    // Resuming picks up from the paused point, so afterDelay has no effect here.
    animator_->resume(*index_);
  }
  running_ = true;
}

void PropertyAnimator::pauseAnimation() {
  if (!index_) begin(0);
  animator_->pause(*index_);
  running_ = false;
}

void PropertyAnimator::setFractionComplete(double fraction) {
  if (!index_) {
    begin(0);
    animator_->pause(*index_);
    running_ = false;
  }
  fraction_ = fraction;
  animator_->setFraction(*index_, fraction);
}

void PropertyAnimator::continueAnimation() { startAnimation(); }

void PropertyAnimator::stopAnimation(bool withoutFinishing) {
  if (!index_) return;
  *generation_ = false;
  generation_ = std::make_shared<bool>(true);
  animator_->stop(*index_);
  running_ = false;
  if (withoutFinishing) {
    state_ = AnimatingState::inactive;
    completions_.clear();
    reset();
  } else {
    state_ = AnimatingState::stopped;
  }
}

void PropertyAnimator::finishAnimation(AnimatingPosition at) {
  if (state_ != AnimatingState::stopped) return;
  state_ = AnimatingState::inactive;
  reset();
  auto completions = std::move(completions_);
  for (auto& c : completions) c(at);
}

}  // namespace zorb::ui
