/*
 * Runs the state machine that all gestures share, and the touch measuring of tap, long press, pan
 * and pinch. Touch methods and timers ask for a move through setState, which checks it, lets
 * shouldBegin veto it and holds it in pending_ while a required gesture is undecided; applyState
 * then commits it and tells the window, the dependents and the actions. Ended, cancelled and
 * failed are left only through reset, so a recogniser must be reset before it can recognise again.
 * Overrides of touchesBegan and touchesEnded call the base first, so that touches_ is current when
 * they measure.
 */
#include "platform/ui/views/gesture_recognizer.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/views/view.h"
#include "platform/ui/views/window.h"

namespace zorb::ui {

const char* gestureStateName(GestureState s) {
  switch (s) {
    case GestureState::possible: return "possible";
    case GestureState::began: return "began";
    case GestureState::changed: return "changed";
    case GestureState::ended: return "ended";
    case GestureState::cancelled: return "cancelled";
    case GestureState::failed: return "failed";
  }
  return "";
}

namespace {
double distance(Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Discrete gestures go straight from possible to ended. A gesture that hasn't begun can fail but
// not be cancelled, and changed may repeat.
bool validMove(GestureState from, GestureState to) {
  switch (from) {
    case GestureState::possible:
      return to == GestureState::began || to == GestureState::ended || to == GestureState::failed;
    case GestureState::began:
    case GestureState::changed:
      return to == GestureState::changed || to == GestureState::ended ||
             to == GestureState::cancelled;
    default:
      return false;
  }
}
}  // namespace

void GestureRecognizer::requireToFail(const std::shared_ptr<GestureRecognizer>& other) {
  // The link is stored on both sides: requirements_ is asked whether to wait, dependents_ is told
  // the outcome. Both are weak, so neither gesture keeps the other alive.
  requirements_.push_back(other);
  other->dependents_.push_back(weak_from_this());
}

bool GestureRecognizer::waitingOnRequirements() const {
  for (const auto& w : requirements_) {
    auto r = w.lock();
    // A requirement that has seen no touches doesn't block, since nothing would make it fail and
    // the wait would not end.
    if (r && r->isEnabled && r->view_ && r->state_ == GestureState::possible &&
        r->engaged_) {
      return true;
    }
    // A requirement holding back its own result may still recognise, so it blocks too.
    if (r && r->pending_) return true;
  }
  return false;
}

Timeline* GestureRecognizer::timeline() const {
  Window* w = view_ ? view_->window() : nullptr;
  return w ? &w->timeline() : nullptr;
}

void GestureRecognizer::setState(GestureState s) {
  // While a result is held back, state_ stays possible and no other move gets through; a failure
  // drops the held result.
  if (!validMove(state_, s) || pending_) {
    if (pending_ && s == GestureState::failed) pending_.reset();
    return;
  }
  if (state_ == GestureState::possible && s != GestureState::failed) {
    // A veto turns the move into a failure, which skips the wait below and releases the gestures
    // that depend on this one.
    if (shouldBegin && !shouldBegin()) s = GestureState::failed;
  }
  if (state_ == GestureState::possible && s != GestureState::failed && waitingOnRequirements()) {
    pending_ = s;
    return;
  }
  applyState(s);
}

void GestureRecognizer::applyState(GestureState s) {
  GestureState from = state_;
  // The state is stored before anyone is told, because dependents call waitingOnRequirements,
  // which would otherwise still find this gesture possible.
  state_ = s;
  auto keep = shared_from_this();
  if (from == GestureState::possible && s != GestureState::failed) {
    if (Window* w = view_ ? view_->window() : nullptr) w->gestureRecognized(*this);
    for (auto& d : dependents_) {
      if (auto g = d.lock()) g->requirementRecognized();
    }
  }
  if (s != GestureState::failed) {
    // Copied so that an action may add further actions without upsetting the loop.
    auto actions = actions_;
    for (auto& a : actions) a(*this);
  } else {
    for (auto& d : dependents_) {
      if (auto g = d.lock()) g->requirementFailed();
    }
  }
  if (isTerminal()) {
    if (Window* w = view_ ? view_->window() : nullptr) {
      w->gestureFinished(*this);
    } else {
      // Without a window to finish the sequence, the gesture resets itself.
      reset();
    }
  }
}

void GestureRecognizer::requirementFailed() {
  // With several requirements, each failure comes through here, and only the one that leaves
  // nothing to wait for releases the held state.
  if (!pending_ || waitingOnRequirements()) return;
  GestureState s = *pending_;
  pending_.reset();
  applyState(s);
}

void GestureRecognizer::requirementRecognized() {
  if (state_ == GestureState::possible) {
    pending_.reset();
    // This goes through applyState, so the failure passes on to the gestures that depend on this
    // one.
    applyState(GestureState::failed);
  }
}

void GestureRecognizer::preventedBy(GestureRecognizer&) {
  // The held result is dropped first, or a later requirementFailed could still apply it. A gesture
  // already in a terminal state is left as it is.
  pending_.reset();
  if (state_ == GestureState::possible) {
    applyState(GestureState::failed);
  } else if (state_ == GestureState::began || state_ == GestureState::changed) {
    applyState(GestureState::cancelled);
  }
}

Point GestureRecognizer::location(const View* in) const {
  if (touches_.empty()) return in ? in->convertFrom(liftedAt_, nullptr) : liftedAt_;
  Point sum;
  // Averages the touches: (10, 0) and (30, 20) give (20, 10).
  for (auto* t : touches_) sum = sum + t->location(in);
  double n = static_cast<double>(touches_.size());
  return {sum.x / n, sum.y / n};
}

void GestureRecognizer::touchesBegan(const std::vector<Touch*>& ts) {
  engaged_ = true;
  for (auto* t : ts) touches_.push_back(t);
}
void GestureRecognizer::touchesMoved(const std::vector<Touch*>&) {}
void GestureRecognizer::touchesEnded(const std::vector<Touch*>& ts) {
  // Measured before the touches are removed, as the centroid needs them. When fingers lift one by
  // one, the last lift overwrites the earlier ones.
  if (!touches_.empty()) liftedAt_ = location(nullptr);
  for (auto* t : ts) touches_.erase(std::remove(touches_.begin(), touches_.end(), t), touches_.end());
}
void GestureRecognizer::touchesCancelled(const std::vector<Touch*>& ts) {
  touchesEnded(ts);
  if (state_ == GestureState::began || state_ == GestureState::changed) {
    setState(GestureState::cancelled);
  } else if (state_ == GestureState::possible) {
    setState(GestureState::failed);
  }
}

void GestureRecognizer::reset() {
  // Written directly, since validMove allows no way out of a terminal state; no action or
  // dependent is told.
  state_ = GestureState::possible;
  pending_.reset();
  touches_.clear();
  liftedAt_ = {};
  engaged_ = false;
}

// --- Tap -------------------------------------------------------------------------

void TapGestureRecognizer::touchesBegan(const std::vector<Touch*>& ts) {
  GestureRecognizer::touchesBegan(ts);
  // The next tap has arrived, so the pause limit set by the previous lift no longer applies.
  timer_.cancel();
  // Only the first tap sets the origin, so the later taps of a multiple tap must also stay within
  // allowableMovement of it.
  if (taps_ == 0) start_ = ts.front()->locationInWindow;
}

void TapGestureRecognizer::touchesMoved(const std::vector<Touch*>& ts) {
  if (state() == GestureState::possible &&
      distance(ts.front()->locationInWindow, start_) > allowableMovement) {
    setState(GestureState::failed);
  }
}

void TapGestureRecognizer::touchesEnded(const std::vector<Touch*>& ts) {
  GestureRecognizer::touchesEnded(ts);
  if (state() != GestureState::possible) return;
  if (distance(ts.front()->locationInWindow, start_) > allowableMovement) {
    setState(GestureState::failed);
    return;
  }
  // For a double tap, the first lift makes taps_ 1 and starts the timer below; a second within
  // 0.35 makes it 2 and recognises.
  if (++taps_ >= numberOfTapsRequired) {
    setState(kGestureRecognized);
    return;
  }
  if (Timeline* t = timeline()) {
    // A weak reference keeps the timer from prolonging the recogniser's life.
    std::weak_ptr<GestureRecognizer> weak = weak_from_this();
    timer_ = t->schedule(maximumTapInterval, [weak] {
      auto self = std::static_pointer_cast<TapGestureRecognizer>(weak.lock());
      // This failure is what lets a single tap waiting on a double tap go ahead.
      if (self && self->state() == GestureState::possible) self->setState(GestureState::failed);
    });
  }
}

void TapGestureRecognizer::reset() {
  GestureRecognizer::reset();
  taps_ = 0;
  timer_.cancel();
}

// --- Long press ------------------------------------------------------------------

void LongPressGestureRecognizer::touchesBegan(const std::vector<Touch*>& ts) {
  GestureRecognizer::touchesBegan(ts);
  start_ = ts.front()->locationInWindow;
  // The press begins from this timer alone, so a view outside a window never starts one.
  if (Timeline* t = timeline()) {
    std::weak_ptr<GestureRecognizer> weak = weak_from_this();
    timer_ = t->schedule(minimumPressDuration, [weak] {
      auto self = std::static_pointer_cast<LongPressGestureRecognizer>(weak.lock());
      if (self && self->state() == GestureState::possible) self->setState(GestureState::began);
    });
  }
}

void LongPressGestureRecognizer::touchesMoved(const std::vector<Touch*>& ts) {
  if (state() == GestureState::possible) {
    // Straying matters only before the press begins; afterwards each move is reported as changed,
    // however far it goes.
    if (distance(ts.front()->locationInWindow, start_) > allowableMovement) {
      timer_.cancel();
      setState(GestureState::failed);
    }
  } else if (state() == GestureState::began || state() == GestureState::changed) {
    setState(GestureState::changed);
  }
}

void LongPressGestureRecognizer::touchesEnded(const std::vector<Touch*>& ts) {
  GestureRecognizer::touchesEnded(ts);
  timer_.cancel();
  if (state() == GestureState::possible) {
    setState(GestureState::failed);
  } else if (state() == GestureState::began || state() == GestureState::changed) {
    setState(GestureState::ended);
  }
}

void LongPressGestureRecognizer::reset() {
  GestureRecognizer::reset();
  timer_.cancel();
}

// --- Pan -------------------------------------------------------------------------

namespace {
// Maps a window-space vector into `view`'s coordinate directions.
Point vectorIn(Point v, const View* in) {
  if (!in) return v;
  // Subtracting the converted origin cancels the view's position. For an unscaled view at (100,
  // 50), the vector (10, 0) becomes (-90, -50) minus (-100, -50), again (10, 0).
  Point a = in->convertFrom(Point{0, 0}, nullptr);
  Point b = in->convertFrom(v, nullptr);
  return b - a;
}
Point vectorToWindow(Point v, const View* in) {
  if (!in) return v;
  return in->convert(v, nullptr) - in->convert(Point{0, 0}, nullptr);
}
}  // namespace

Point PanGestureRecognizer::translation(const View* in) const { return vectorIn(last_ - start_, in); }

void PanGestureRecognizer::setTranslation(Point t, const View* in) {
  // Moves the start rather than the finger: with last_ at x 130 and t zero, start_ becomes 130,
  // and a move to 140 then reads as 10.
  start_ = last_ - vectorToWindow(t, in);
}

Point PanGestureRecognizer::velocity(const View* in) const { return vectorIn(velocity_, in); }

void PanGestureRecognizer::touchesBegan(const std::vector<Touch*>& ts) {
  GestureRecognizer::touchesBegan(ts);
  start_ = last_ = ts.front()->locationInWindow;
  lastTime_ = ts.front()->timestamp;
  velocity_ = {};
  // No distance to travel: the finger going down begins the pan, so a tap
  // is a pan of length zero.
  if (hysteresis <= 0 && state() == GestureState::possible) setState(GestureState::began);
}

void PanGestureRecognizer::touchesMoved(const std::vector<Touch*>& ts) {
  Touch* t = ts.front();
  double dt = t->timestamp - lastTime_;
  // Two samples with the same timestamp keep the previous velocity instead of dividing by zero.
  // Ten points in 0.02 seconds give 500.
  if (dt > 0) {
    velocity_ = {(t->locationInWindow.x - last_.x) / dt, (t->locationInWindow.y - last_.y) / dt};
  }
  lastTime_ = t->timestamp;
  // Stored after the velocity, which needs the old position, and before setState, whose actions
  // may read translation.
  last_ = t->locationInWindow;
  if (state() == GestureState::possible) {
    // start_ stays where the finger went down, so the first translation reported already includes
    // the hysteresis distance.
    if (distance(last_, start_) >= hysteresis) setState(GestureState::began);
  } else if (state() == GestureState::began || state() == GestureState::changed) {
    setState(GestureState::changed);
  }
}

void PanGestureRecognizer::touchesEnded(const std::vector<Touch*>& ts) {
  GestureRecognizer::touchesEnded(ts);
  if (state() == GestureState::possible) {
    setState(GestureState::failed);
  } else if (state() == GestureState::began || state() == GestureState::changed) {
    setState(GestureState::ended);
  }
}

void PanGestureRecognizer::reset() {
  GestureRecognizer::reset();
  velocity_ = {};
}

// --- Pinch -----------------------------------------------------------------------

double PinchGestureRecognizer::distance() const {
  if (touches_.size() < 2) return 0;
  return zorb::ui::distance(touches_[0]->locationInWindow, touches_[1]->locationInWindow);
}

void PinchGestureRecognizer::touchesBegan(const std::vector<Touch*>& ts) {
  GestureRecognizer::touchesBegan(ts);
  // The span is measured once a second finger is down; until then base_ is 0 and touchesMoved does
  // nothing.
  if (touches_.size() >= 2) base_ = distance();
}

void PinchGestureRecognizer::touchesMoved(const std::vector<Touch*>&) {
  if (touches_.size() < 2 || base_ <= 0) return;
  scale_ = distance() / base_;
  if (state() == GestureState::possible) {
    // From a span of 100, 101 gives a scale of 1.01 and is ignored, while 103 gives 1.03 and
    // begins the pinch.
    if (std::fabs(scale_ - 1) > 0.02) setState(GestureState::began);
  } else if (state() == GestureState::began || state() == GestureState::changed) {
    setState(GestureState::changed);
  }
}

void PinchGestureRecognizer::touchesEnded(const std::vector<Touch*>& ts) {
  GestureRecognizer::touchesEnded(ts);
  if (state() == GestureState::possible) {
    // Before the pinch begins, one finger may lift and come down again; only the last lift fails
    // it. Once it runs, any lift ends it.
    if (touches_.empty()) setState(GestureState::failed);
  } else if (state() == GestureState::began || state() == GestureState::changed) {
    setState(GestureState::ended);
  }
}

void PinchGestureRecognizer::reset() {
  GestureRecognizer::reset();
  scale_ = 1;
  base_ = 0;
}

}  // namespace zorb::ui
