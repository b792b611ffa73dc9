// SpringAnimator<T>: runs one SpringValue on a display link. Every frame it
// tells `callback` about the spring (before the frame's step), and it tells
// `almostFinished` once when the spring first comes near rest and `finished`
// when it arrives. After arrival the link keeps ticking and `callback` gets
// an empty spring until `stop()` or the next `animate`.
//
// Lives on the main loop. Made with `make` and held by its owner through a
// shared pointer; the display link holds it weakly, so the link ends when the
// owner lets go, and owners call `stop()` when they no longer want frames.
// A tick without a callback is a programming error and aborts.
//
//   auto animator = SpringAnimator<double>::make(timeline);
//   animator->callback = [](SpringValue<double>* s) { if (s) apply(s->value()); };
//   animator->animate(1, 0, 270, 36);
#pragma once

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

#include "app/ui/spring_value.h"
#include "platform/ui/animation/display_link.h"

namespace zorb::appui {

template <class T>
class SpringAnimator : public std::enable_shared_from_this<SpringAnimator<T>> {
 public:
  static std::shared_ptr<SpringAnimator> make(ui::Timeline& timeline, double framesPerSecond = 60) {
    return std::shared_ptr<SpringAnimator>(new SpringAnimator(timeline, framesPerSecond));
  }
  ~SpringAnimator() { stop(); }

  std::function<void(SpringValue<T>*)> callback;
  std::function<void()> finished;
  std::function<void()> almostFinished;

  SpringValue<T>* springValue() const { return spring_.get(); }
  const std::shared_ptr<ui::DisplayLink>& displayLink() const { return link_; }
  bool calledAlmostFinished() const { return calledAlmostFinished_; }

  // Starts a spring from `current`, or only moves the target of the running
  // one (its value, velocity and constants carry over).
  void animate(T to, T current, double stiffness, double damping) {
    if (!spring_) {
      spring_ = std::make_shared<SpringValue<T>>(current, stiffness, damping);
      if (!link_) {
        link_ = ui::DisplayLink::make<SpringAnimator>(
            timeline_, this->weak_from_this(), [](SpringAnimator& a, double) { a.updateSpring(); }, fps_);
        link_->start();
      }
    }
    spring_->target = to;
  }

  // The display link's action: one frame.
  void updateSpring() {
    if (!link_) return;
    const double dt = link_->frameInterval();
    if (!callback) {
      std::fputs("[SpringAnimator] - no callback\n", stderr);
      std::abort();
    }
    // Held for the whole frame: callbacks may stop or restart the animator.
    std::shared_ptr<SpringValue<T>> spring = spring_;
    callback(spring.get());
    if (!spring) return;
    spring->update(dt);
    if (spring->isSettled()) {
      spring->snapToTarget();
      callback(spring.get());
      if (finished) finished();
      if (spring_ == spring) spring_.reset();
    }
    if (spring->isAlmostSettled() && !calledAlmostFinished_) {
      calledAlmostFinished_ = true;
      if (almostFinished) almostFinished();
    }
  }

  // Ends the animation and the display link.
  void stop() {
    if (link_) link_->invalidate();
    link_.reset();
    spring_.reset();
    calledAlmostFinished_ = false;
  }

 private:
  SpringAnimator(ui::Timeline& timeline, double fps) : timeline_(timeline), fps_(fps) {}

  ui::Timeline& timeline_;
  double fps_;
  std::shared_ptr<SpringValue<T>> spring_;
  std::shared_ptr<ui::DisplayLink> link_;
  bool calledAlmostFinished_ = false;
};

}  // namespace zorb::appui
