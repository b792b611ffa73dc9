#include "platform/ui/animation/display_link.h"

namespace zorb::ui {

void DisplayLink::start() {
  if (running_ || !tick_) return;
  running_ = true;
  if (!paused_) schedule();
}

void DisplayLink::setPaused(bool paused) {
  paused_ = paused;
  if (paused) {
    timer_.cancel();
  } else if (running_) {
    schedule();
  }
}

void DisplayLink::invalidate() {
  running_ = false;
  timer_.cancel();
  tick_ = nullptr;
}

void DisplayLink::schedule() {
  std::weak_ptr<DisplayLink> weak = weak_from_this();
  timer_ = timeline_.schedule(frameInterval(), [weak] {
    auto self = weak.lock();
    if (!self || !self->running_ || self->paused_ || !self->tick_) return;
    self->timestamp_ = self->timeline_.now();
    auto tick = self->tick_;
    if (!tick(self->timestamp_)) {
      self->invalidate();
      return;
    }
    if (self->running_ && !self->paused_) self->schedule();
  });
}

}  // namespace zorb::ui
