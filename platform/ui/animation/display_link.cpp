#include "platform/ui/animation/display_link.h"

#include <utility>
#include <vector>

#include "platform/ui/views/view.h"
#include "platform/ui/views/window.h"

namespace zorb::ui {

bool DisplayLink::canBeSeen(const View& view) {
  Window* window = view.window();
  if (!window) return false;
  // The view and its ancestors, and for each the transform from its bounds
  // to the root's, made in one walk from the root down (each link asks
  // this every frame: converting each clipping ancestor's bounds on its
  // own would walk to the root again for each).
  thread_local std::vector<std::pair<const View*, AffineTransform>> chain;
  chain.clear();
  for (const View* v = &view; v; v = v->superview()) {
    if (v->isHidden() || v->alpha() <= 0) return false;
    chain.emplace_back(v, AffineTransform());
  }
  for (std::size_t i = chain.size() - 1; i-- > 0;) {
    const View& v = *chain[i].first;
    const Rect& b = v.bounds();
    const UnitPoint anchor = v.layer().anchorPoint;
    // Bounds coordinates -> anchor-relative -> transformed -> superview.
    chain[i].second = AffineTransform::translation(-b.origin.x - anchor.x * b.size.width,
                                                   -b.origin.y - anchor.y * b.size.height)
                          .concatenating(v.transform())
                          .concatenating(AffineTransform::translation(v.center().x, v.center().y))
                          .concatenating(chain[i + 1].second);
  }
  // Into the window's coordinates (the root's, unless the window lies in
  // another view).
  const AffineTransform toWindow =
      window->superview() ? window->transformToRoot().inverted() : AffineTransform::identity();
  auto inWindow = [&](const std::pair<const View*, AffineTransform>& link) {
    return link.second.concatenating(toWindow).apply(link.first->bounds());
  };
  Rect shown = inWindow(chain.front());
  for (const auto& link : chain) {
    const View* v = link.first;
    if (v->clipsToBounds() || v == window) shown = shown.intersection(inWindow(link));
    if (shown.width() <= 0 || shown.height() <= 0) return false;
  }
  return shown.width() > 0 && shown.height() > 0;
}

bool DisplayLink::canBeSeenSinceLastLook(const View& view) {
  // The chain is checked from the views the last look kept, each one known
  // to be alive once the one before is found to have it as its superview:
  // their addresses need no load of the one before, so the loads of a deep
  // chain (a link waiting to be seen looks at every layout pass) overlap
  // instead of following one another.
  const std::size_t n = looked_.size();
  bool same = n > 0 && looked_.front().first == &view;
  for (std::size_t i = 0; same && i < n; ++i) {
    const View* v = looked_[i].first;
    const View* up = i + 1 < n ? looked_[i + 1].first : nullptr;
    same = v->ownDrawingGeneration() == looked_[i].second && v->superview() == up;
  }
  if (same) return lookedSeen_;
  looked_.clear();
  for (const View* v = &view; v; v = v->superview()) looked_.emplace_back(v, v->ownDrawingGeneration());
  lookedSeen_ = canBeSeen(view);
  return lookedSeen_;
}

bool DisplayLink::seen(const View& view) { return canBeSeenSinceLastLook(view) && !(covered_ && covered_(view)); }

void DisplayLink::start() {
  if (running_ || !tick_) return;
  running_ = true;
  if (!paused_ && !waitingForSight_) schedule();
}

void DisplayLink::setPaused(bool paused) {
  paused_ = paused;
  if (paused) {
    timer_.cancel();
  } else if (running_ && !waitingForSight_) {
    schedule();
  }
}

void DisplayLink::invalidate() {
  running_ = false;
  seenUntilChange_.reset();
  looked_.clear();
  timer_.cancel();
  tick_ = nullptr;
  sightObserver_ = ObserverToken();
  sightWindow_.reset();
  waitingForSight_ = false;
}

void DisplayLink::runWhileSeen(std::weak_ptr<View> view, std::function<bool(const View&)> covered,
                               bool ticksStayInside) {
  seen_ = std::move(view);
  covered_ = std::move(covered);
  ticksStayInside_ = ticksStayInside;
  seenUntilChange_.reset();
  watchesSight_ = true;
  if (waitingForSight_) lookAgain();
}

void DisplayLink::lookAgain() {
  if (!waitingForSight_) return;
  auto view = seen_.lock();
  if (view && !seen(*view)) {
    // Perhaps in another window now: its layout passes are the ones to hear.
    if (view->window()) waitForSight(view->window());
    return;
  }
  waitingForSight_ = false;
  sightWindow_.reset();
  sightObserver_ = ObserverToken();
  if (running_ && !paused_) schedule();
}

void DisplayLink::waitForSight(Window* window) {
  timer_.cancel();
  seenUntilChange_.reset();
  // Already hearing that window's passes.
  if (waitingForSight_ && window && sightWindow_.lock().get() == window) return;
  waitingForSight_ = true;
  sightWindow_ = window ? window->sharedSelf() : nullptr;
  sightObserver_ = ObserverToken();
  if (!window) return;
  std::weak_ptr<DisplayLink> weak = weak_from_this();
  sightObserver_ = window->observeLayoutPasses([weak] {
    if (auto self = weak.lock()) self->lookAgain();
  });
}

void DisplayLink::schedule() {
  std::weak_ptr<DisplayLink> weak = weak_from_this();
  timer_ = timeline_.scheduleAtNextFrame(fps_, [weak] {
    auto self = weak.lock();
    if (!self || !self->running_ || self->paused_ || self->waitingForSight_ || !self->tick_) return;
    // Nothing changed since the last tick, which changed only what lies
    // inside the watched view: the look then still holds.
    const bool unchanged =
        self->seenUntilChange_ && *self->seenUntilChange_ == ViewAppearance::latestDrawingGeneration();
    self->seenUntilChange_.reset();
    if (self->watchesSight_ && !unchanged) {
      if (auto view = self->seen_.lock(); view && !self->seen(*view)) {
        // Out of its window: the passes of the window it was seen in
        // bring it back when it rejoins.
        Window* window = view->window();
        auto lastWindow = self->seenIn_.lock();
        self->waitForSight(window ? window : static_cast<Window*>(lastWindow.get()));
        return;
      } else if (view && self->seenIn_.lock().get() != view->window()) {
        self->seenIn_ = view->window()->sharedSelf();
      }
    }
    self->timestamp_ = self->timeline_.now();
    auto tick = self->tick_;
    if (!tick(self->timestamp_)) {
      self->invalidate();
      return;
    }
    if (self->watchesSight_ && self->ticksStayInside_ && !self->seen_.expired()) {
      self->seenUntilChange_ = ViewAppearance::latestDrawingGeneration();
    }
    if (self->running_ && !self->paused_ && !self->waitingForSight_) self->schedule();
  });
}

}  // namespace zorb::ui
