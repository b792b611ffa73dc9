#include "platform/ui/views/scroll_view.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/views/gesture_recognizer.h"
#include "platform/ui/views/ui_thread.h"
#include "platform/ui/views/window.h"

namespace zorb::ui {

namespace {
constexpr double kFrame = 1.0 / 60.0;
constexpr double kAnimationDuration = 0.3;
// A glide's slowest speed, in points a frame (30 points a second).
constexpr double kSlowestGlideStep = 0.5;
double easeInOut(double t) { return t < 0.5 ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2) / 2; }
}  // namespace

ScrollView::ScrollView(const Rect& frame) : View(frame) {
  setClipsToBounds(true);
  delaysContentTouches = defaultDelaysContentTouches();
  pan_ = std::make_shared<PanGestureRecognizer>();
  pan_->name = "scrollPan";
  pan_->cancelsTouchesInView = true;
  pan_->addAction([this](GestureRecognizer&) { handlePan(); });
  // A view that scrolls sideways only leaves a drag that is mostly up or
  // down to the views around it, as the platform does: a row of cards
  // scrolling sideways inside a transcript does not stop the transcript
  // from scrolling under the finger. One that scrolls neither way (a
  // formula or a table that fits) leaves every drag to them.
  pan_->shouldBegin = [this] {
    const bool horizontal = contentSize_.width + adjusted_.left + adjusted_.right > bounds().width() ||
                            alwaysBounceHorizontal;
    const bool vertical = contentSize_.height + adjusted_.top + adjusted_.bottom > bounds().height() ||
                          alwaysBounceVertical;
    if (!horizontal && !vertical) return false;
    if (horizontal && vertical) return true;
    const Point t = pan_->translation(superview());
    return horizontal ? std::fabs(t.x) >= std::fabs(t.y) : std::fabs(t.y) >= std::fabs(t.x);
  };
  addGestureRecognizer(pan_);
}

ScrollView::~ScrollView() = default;

Point ScrollView::minimumContentOffset() const { return {-adjusted_.left, -adjusted_.top}; }

Point ScrollView::maximumContentOffset() const {
  Point lo = minimumContentOffset();
  return {std::max(lo.x, contentSize_.width + adjusted_.right - bounds().width()),
          std::max(lo.y, contentSize_.height + adjusted_.bottom - bounds().height())};
}

Point ScrollView::clampedOffset(Point p) const {
  Point lo = minimumContentOffset(), hi = maximumContentOffset();
  return {std::clamp(p.x, lo.x, hi.x), std::clamp(p.y, lo.y, hi.y)};
}

void ScrollView::setContentOffset(Point p) {
  ZORB_ASSERT_UI_THREAD();
  if (p == contentOffset()) return;
  Rect b = bounds();
  b.origin = p;
  setBounds(b);
  tell([this](ScrollViewDelegate& d) { d.scrollViewDidScroll(*this); });
}

void ScrollView::setContentOffset(Point p, bool animated) {
  timer_.cancel();
  decelerating_ = false;
  if (!animated || !window()) {
    setContentOffset(p);
    return;
  }
  animateOffset(contentOffset(), p, 0);
}

void ScrollView::animateOffset(Point from, Point to, double elapsed) {
  double t = std::min(1.0, elapsed / kAnimationDuration);
  double k = easeInOut(t);
  setContentOffset({from.x + (to.x - from.x) * k, from.y + (to.y - from.y) * k});
  if (t >= 1) {
    tell([this](ScrollViewDelegate& d) { d.scrollViewDidEndScrollingAnimation(*this); });
    return;
  }
  if (!window()) {  // out of its window: the animation ends where it was going
    setContentOffset(to);
    tell([this](ScrollViewDelegate& d) { d.scrollViewDidEndScrollingAnimation(*this); });
    return;
  }
  timer_ = window()->timeline().schedule(kFrame, [this, from, to, elapsed] {
    animateOffset(from, to, elapsed + kFrame);
  });
}

void ScrollView::setContentSize(Size s) {
  if (s == contentSize_) return;
  contentSize_ = s;
  updateAdjustedContentInset();
}

void ScrollView::setContentInset(const EdgeInsets& e) {
  contentInset_ = e;
  updateAdjustedContentInset();
}

void ScrollView::setContentInsetAdjustmentBehavior(ContentInsetAdjustmentBehavior b) {
  behavior_ = b;
  updateAdjustedContentInset();
}

void ScrollView::updateAdjustedContentInset() {
  EdgeInsets safe = safeAreaInsets();
  bool vertical = contentSize_.height > bounds().height() || alwaysBounceVertical;
  bool horizontal = contentSize_.width > bounds().width() || alwaysBounceHorizontal;
  bool top = false, side = false;
  switch (behavior_) {
    case ContentInsetAdjustmentBehavior::never: break;
    case ContentInsetAdjustmentBehavior::always: top = side = true; break;
    case ContentInsetAdjustmentBehavior::scrollableAxes: top = vertical; side = horizontal; break;
    // The top and bottom always, save for a view that scrolls sideways
    // only: insets there would give it room to move up and down (a row of
    // cards or a table carried under the top bar by the list around it
    // would take that list's vertical drags and rest moved down).
    case ContentInsetAdjustmentBehavior::automatic: top = vertical || !horizontal; side = horizontal; break;
  }
  EdgeInsets adjusted = contentInset_;
  if (top) {
    adjusted.top += safe.top;
    adjusted.bottom += safe.bottom;
  }
  if (side) {
    adjusted.left += safe.left;
    adjusted.right += safe.right;
  }
  if (adjusted == adjusted_) return;
  adjusted_ = adjusted;
  tell([this](ScrollViewDelegate& d) { d.scrollViewDidChangeAdjustedContentInset(*this); });
}

void ScrollView::safeAreaInsetsDidChange() { updateAdjustedContentInset(); }

void ScrollView::layoutSubviews() {
  View::layoutSubviews();
  updateAdjustedContentInset();
  // At rest, an offset left outside the valid range (by new insets or a
  // smaller content) moves back into it, as the platform does on layout.
  if (!dragging_ && !decelerating_ && !zooming_ && !timer_.isScheduled()) {
    Point clamped = clampedOffset(contentOffset());
    if (clamped != contentOffset()) setContentOffset(clamped);
  }
  revealFirstResponder();
}

bool ScrollView::allowsAncestorGesture(const GestureRecognizer&) const { return true; }

bool ScrollView::scrollToTop() {
  if (!scrollsToTop) return false;
  if (auto d = delegate.lock(); d && !d->scrollViewShouldScrollToTop(*this)) return false;
  setContentOffset({contentOffset().x, minimumContentOffset().y});
  tell([this](ScrollViewDelegate& d) { d.scrollViewDidScrollToTop(*this); });
  return true;
}

Point ScrollView::offsetShowing(const Rect& r, const Rect& visible) const {
  Point o = contentOffset();
  // Where the visible part starts, from the bounds' origin: it keeps that
  // place as the offset changes.
  const double top = visible.minY() - o.y, left = visible.minX() - o.x;
  // The end first, then the start, so that a rect larger than the visible
  // part shows its start.
  if (r.maxY() > visible.maxY()) o.y += r.maxY() - visible.maxY();
  if (r.minY() < o.y + top) o.y = r.minY() - top;
  if (r.maxX() > visible.maxX()) o.x += r.maxX() - visible.maxX();
  if (r.minX() < o.x + left) o.x = r.minX() - left;
  return clampedOffset(o);
}

void ScrollView::scrollRectToVisible(const Rect& r, bool animated) {
  setContentOffset(offsetShowing(r, bounds().inset(adjusted_)), animated);
}

void ScrollView::revealFirstResponder() {
  Window* w = window();
  if (!w || w->firstResponderRevealRevision() == revealedRevision_) return;
  revealedRevision_ = w->firstResponderRevealRevision();
  View* responder = w->firstResponder();
  if (!responder || responder == this || !responder->isDescendant(this)) return;
  // Content that a person or an animation is moving stays with them.
  if (dragging_ || decelerating_ || zooming_ || timer_.isScheduled()) return;
  Rect visible = bounds().inset(adjusted_);
  if (w->isKeyboardVisible()) {
    // The keyboard covers the view from its top down.
    const Rect keyboard = convertFrom(w->keyboardFrame(), nullptr);
    if (keyboard.minX() < visible.maxX() && keyboard.maxX() > visible.minX() && keyboard.minY() < visible.maxY()) {
      visible.size.height = std::max(0.0, keyboard.minY() - visible.minY());
    }
  }
  const Point target = offsetShowing(responder->convert(responder->bounds(), this), visible);
  if (target != contentOffset()) setContentOffset(target);
}

// --- Dragging and deceleration -------------------------------------------------

void ScrollView::dismissKeyboardIfDraggedOntoIt() {
  Window* w = window();
  if (!w || !w->isKeyboardVisible() || !w->firstResponder()) return;
  if (pan_->location(nullptr).y >= w->keyboardFrame().minY()) w->firstResponder()->resignFirstResponder();
}

void ScrollView::handlePan() {
  switch (pan_->state()) {
    case GestureState::began: {
      if (!isScrollEnabled) return;
      timer_.cancel();
      decelerating_ = false;
      dragging_ = true;
      dragStartOffset_ = contentOffset();
      if (keyboardDismissMode == KeyboardDismissMode::onDrag) {
        if (Window* w = window(); w && w->firstResponder()) w->firstResponder()->resignFirstResponder();
      }
      tell([this](ScrollViewDelegate& d) { d.scrollViewWillBeginDragging(*this); });
      [[fallthrough]];
    }
    case GestureState::changed: {
      if (!dragging_) return;
      Point t = pan_->translation(superview());
      bool horizontal = contentSize_.width + adjusted_.left + adjusted_.right > bounds().width() ||
                        alwaysBounceHorizontal;
      bool vertical = contentSize_.height + adjusted_.top + adjusted_.bottom > bounds().height() ||
                      alwaysBounceVertical || !horizontal;
      Point p{horizontal ? dragStartOffset_.x - t.x : dragStartOffset_.x,
              vertical ? dragStartOffset_.y - t.y : dragStartOffset_.y};
      Point c = clampedOffset(p);
      // Past an edge the content follows the finger at half speed.
      if (bounces) {
        p = {c.x + (p.x - c.x) / 2, c.y + (p.y - c.y) / 2};
      } else {
        p = c;
      }
      setContentOffset(p);
      return;
    }
    case GestureState::ended:
    case GestureState::cancelled: {
      if (!dragging_) return;
      if (keyboardDismissMode == KeyboardDismissMode::interactive && pan_->state() == GestureState::ended) {
        dismissKeyboardIfDraggedOntoIt();
      }
      Point v = pan_->velocity(superview());
      // Content moves against the finger; the delegate gets points per ms.
      Point velocity{-v.x / 1000, -v.y / 1000};
      if (pan_->state() == GestureState::cancelled) velocity = {};
      double travel = decelerationRate / (1 - decelerationRate);
      Point target = clampedOffset({contentOffset().x + velocity.x * travel,
                                    contentOffset().y + velocity.y * travel});
      if (isPagingEnabled && bounds().height() > 0 && bounds().width() > 0) {
        target = clampedOffset({std::round(target.x / bounds().width()) * bounds().width(),
                                std::round(target.y / bounds().height()) * bounds().height()});
      }
      tell([&](ScrollViewDelegate& d) { d.scrollViewWillEndDragging(*this, velocity, target); });
      target = clampedOffset(target);
      dragging_ = false;
      bool decelerate = std::hypot(target.x - contentOffset().x, target.y - contentOffset().y) > 0.5;
      tell([&](ScrollViewDelegate& d) { d.scrollViewDidEndDragging(*this, decelerate); });
      if (decelerate) startDeceleration(target);
      return;
    }
    default:
      return;
  }
}

void ScrollView::startDeceleration(Point target) {
  decelerating_ = true;
  tell([this](ScrollViewDelegate& d) { d.scrollViewWillBeginDecelerating(*this); });
  if (!window()) {
    setContentOffset(target);
    endDeceleration();
    return;
  }
  // The next step, a frame from now. An offset moved elsewhere meanwhile
  // (rows loaded above, kept in place by moving the offset by their height)
  // ends the glide where it was put, as a move inside a step does: gliding
  // on toward the old target would carry the content past what was kept in
  // place, and on through every page loaded on the way.
  timer_ = window()->timeline().schedule(kFrame, [this, target, left = contentOffset()] {
    if (contentOffset() != left) {
      endDeceleration();
      return;
    }
    stepDeceleration(target);
  });
}

// The offset closes on the target as velocity decays: each frame keeps
// decelerationRate^(ms per frame) of the remaining distance, but moves at
// least kSlowestGlideStep. Without that floor the glide's tail would crawl
// on for more than a second at a fraction of a pixel a frame (a glide of
// 800 points took 3.6 s to close its last half point), asking for frames
// while nothing visibly moves; with it the glide ends at a person's
// slowest perceptible speed, on its target.
void ScrollView::stepDeceleration(Point target) {
  double keep = std::pow(decelerationRate, kFrame * 1000);
  Point o = contentOffset();
  const double remaining = std::hypot(target.x - o.x, target.y - o.y);
  const double step = std::max((1 - keep) * remaining, kSlowestGlideStep);
  if (remaining - step < 0.5) {
    setContentOffset(target);
    endDeceleration();
    return;
  }
  const double k = step / remaining;
  Point next{o.x + (target.x - o.x) * k, o.y + (target.y - o.y) * k};
  setContentOffset(next);
  // A delegate that moved the offset elsewhere while it glided (keeping
  // content that shrank under the target in place) ends the glide there, as
  // a direct offset change does: the target may never be reached. So does
  // one that held it back, however little: a glide that comes no closer
  // would never end.
  const Point now = contentOffset();
  if (std::hypot(now.x - next.x, now.y - next.y) >= 0.5 ||
      std::hypot(target.x - now.x, target.y - now.y) >= remaining) {
    endDeceleration();
    return;
  }
  // A scroll view taken out of its window while it glides (its sheet was
  // dismissed) settles at once: it has no timeline to run on.
  if (!window()) {
    setContentOffset(target);
    endDeceleration();
    return;
  }
  // The next step, a frame from now, unless the offset is moved meanwhile
  // (see startDeceleration).
  timer_ = window()->timeline().schedule(kFrame, [this, target, left = contentOffset()] {
    if (contentOffset() != left) {
      endDeceleration();
      return;
    }
    stepDeceleration(target);
  });
}

void ScrollView::endDeceleration() {
  decelerating_ = false;
  tell([this](ScrollViewDelegate& d) { d.scrollViewDidEndDecelerating(*this); });
}

// --- Zooming ---------------------------------------------------------------------

const std::shared_ptr<PinchGestureRecognizer>& ScrollView::pinchGestureRecognizer() {
  if (!pinch_) {
    pinch_ = std::make_shared<PinchGestureRecognizer>();
    pinch_->name = "scrollPinch";
    pinch_->shouldRecognizeSimultaneously = [](GestureRecognizer&) { return true; };
    pinch_->addAction([this](GestureRecognizer&) { handlePinch(); });
    addGestureRecognizer(pinch_);
  }
  return pinch_;
}

void ScrollView::handlePinch() {
  switch (pinch_->state()) {
    case GestureState::began:
      zooming_ = true;
      pinchStartScale_ = zoomScale_;
      [[fallthrough]];
    case GestureState::changed:
      setZoomScale(pinchStartScale_ * pinch_->scale());
      return;
    default:
      zooming_ = false;
      setZoomScale(zoomScale_);
      return;
  }
}

void ScrollView::setZoomScale(double scale, bool) {
  auto d = delegate.lock();
  View* zoomed = d ? d->viewForZooming(*this) : nullptr;
  if (!zoomed) return;
  // A minimum above the maximum wins (std::clamp would be undefined).
  scale = std::max(minimumZoomScale, std::min(scale, maximumZoomScale));
  // Only a zoom that changes the scale is reported.
  const bool changed = scale != zoomScale_;
  zoomScale_ = scale;
  zoomed->setTransform(AffineTransform::scale(scale, scale));
  Size s = zoomed->bounds().size;
  Size scaled{s.width * scale, s.height * scale};
  zoomed->setCenter({zoomed->layer().anchorPoint.x * scaled.width,
                     zoomed->layer().anchorPoint.y * scaled.height});
  setContentSize(scaled);
  setContentOffset(clampedOffset(contentOffset()));
  if (changed) d->scrollViewDidZoom(*this);
}

void ScrollView::zoomTo(const Rect& r, bool animated) {
  if (r.width() <= 0 || r.height() <= 0) return;
  double scale = std::min(bounds().width() / r.width(), bounds().height() / r.height());
  setZoomScale(scale, animated);
  setContentOffset(clampedOffset({r.minX() * zoomScale_, r.minY() * zoomScale_}));
}

const std::shared_ptr<LayoutGuide>& ScrollView::contentLayoutGuide() {
  if (!contentGuide_) {
    contentGuide_ = std::make_shared<LayoutGuide>(LayoutGuide::Kind::scrollContent);
    contentGuide_->identifier = "contentLayoutGuide";
    addLayoutGuide(contentGuide_);
  }
  return contentGuide_;
}

const std::shared_ptr<LayoutGuide>& ScrollView::frameLayoutGuide() {
  if (!frameGuide_) {
    frameGuide_ = std::make_shared<LayoutGuide>(LayoutGuide::Kind::scrollFrame);
    frameGuide_->identifier = "frameLayoutGuide";
    addLayoutGuide(frameGuide_);
  }
  return frameGuide_;
}

}  // namespace zorb::ui
