// ScrollView: a view whose bounds origin is the content offset, with
// content size, content inset and the inset adjusted for the safe area,
// drags (its own pan gesture), deceleration on the timeline, animated
// offsets, scroll-to-top and zooming, reported to a delegate. It keeps the
// window's first responder in sight: when the keyboard's frame changes or
// another view in its content becomes first responder, its next layout
// scrolls that view, with the least movement, into the part of the bounds
// that neither the adjusted inset nor a shown keyboard covers. Content that
// shows it already is not moved.
//
// Lives on the main loop. The delegate is held weakly.
//
//   auto scroll = std::make_shared<ScrollView>(Rect{0, 0, 390, 844});
//   scroll->setContentSize({390, 3000});
//   scroll->setContentOffset({0, 500});
//   scroll->delegate = model;  // std::weak_ptr<ScrollViewDelegate>
#pragma once

#include <cstdint>
#include <memory>

#include "platform/ui/views/layout_guide.h"
#include "platform/ui/views/timeline.h"
#include "platform/ui/views/view.h"

namespace zorb::ui {

class ScrollView;
class PanGestureRecognizer;
class PinchGestureRecognizer;

class ScrollViewDelegate {
 public:
  virtual ~ScrollViewDelegate() = default;
  virtual void scrollViewDidScroll(ScrollView&) {}
  virtual void scrollViewDidChangeAdjustedContentInset(ScrollView&) {}
  virtual void scrollViewWillBeginDragging(ScrollView&) {}
  // `target` may be changed to choose where deceleration stops.
  virtual void scrollViewWillEndDragging(ScrollView&, Point velocity, Point& target) {
    (void)velocity, (void)target;
  }
  virtual void scrollViewDidEndDragging(ScrollView&, bool willDecelerate) { (void)willDecelerate; }
  virtual void scrollViewWillBeginDecelerating(ScrollView&) {}
  virtual void scrollViewDidEndDecelerating(ScrollView&) {}
  virtual void scrollViewDidEndScrollingAnimation(ScrollView&) {}
  virtual bool scrollViewShouldScrollToTop(ScrollView&) { return true; }
  virtual void scrollViewDidScrollToTop(ScrollView&) {}
  virtual View* viewForZooming(ScrollView&) { return nullptr; }
  virtual void scrollViewDidZoom(ScrollView&) {}
};

enum class ContentInsetAdjustmentBehavior { automatic, scrollableAxes, never, always };
enum class KeyboardDismissMode { none, onDrag, interactive };

// Deceleration rates: the share of velocity kept per millisecond.
inline constexpr double kDecelerationRateNormal = 0.998;
inline constexpr double kDecelerationRateFast = 0.99;

class ScrollView : public View {
 public:
  explicit ScrollView(const Rect& frame = {});
  ~ScrollView() override;
  std::string className() const override { return "ScrollView"; }

  std::weak_ptr<ScrollViewDelegate> delegate;

  Point contentOffset() const { return bounds().origin; }
  void setContentOffset(Point p);
  // Animated: eases to `p` over 0.3 s on the timeline, then tells the
  // delegate scrollViewDidEndScrollingAnimation.
  void setContentOffset(Point p, bool animated);
  Size contentSize() const { return contentSize_; }
  void setContentSize(Size s);
  EdgeInsets contentInset() const { return contentInset_; }
  void setContentInset(const EdgeInsets& e);
  // The content inset plus the safe-area insets the behaviour applies.
  EdgeInsets adjustedContentInset() const { return adjusted_; }
  ContentInsetAdjustmentBehavior contentInsetAdjustmentBehavior() const { return behavior_; }
  void setContentInsetAdjustmentBehavior(ContentInsetAdjustmentBehavior b);
  EdgeInsets verticalScrollIndicatorInsets;
  bool automaticallyAdjustsScrollIndicatorInsets = true;

  // Smallest and largest offsets that keep the content and insets in view.
  Point minimumContentOffset() const;
  Point maximumContentOffset() const;

  bool isScrollEnabled = true;
  bool bounces = true;
  bool alwaysBounceVertical = false;
  bool alwaysBounceHorizontal = false;
  // Starts as defaultDelaysContentTouches() when the view is made.
  bool delaysContentTouches = true;
  // What new scroll views start with. An app that wants touches to reach
  // controls inside every scroll view at once sets it to false once at
  // start-up, before it makes any view; existing views keep their value.
  static bool& defaultDelaysContentTouches() {
    static bool value = true;
    return value;
  }
  bool scrollsToTop = true;
  bool isPagingEnabled = false;
  bool showsVerticalScrollIndicator = true;
  bool showsHorizontalScrollIndicator = true;
  double decelerationRate = kDecelerationRateNormal;
  // onDrag: a drag's start puts the keyboard away. interactive: a drag
  // that lifts off over the keyboard (the finger pulled down onto it) puts
  // it away; one that lifts above it leaves it up.
  KeyboardDismissMode keyboardDismissMode = KeyboardDismissMode::none;

  bool isDragging() const { return dragging_; }
  bool isDecelerating() const { return decelerating_; }
  bool isTracking() const { return dragging_; }

  // Scrolls to the top (the status-bar tap) if the delegate agrees.
  bool scrollToTop();
  // Makes `rect` (content coordinates) visible with the least movement.
  void scrollRectToVisible(const Rect& rect, bool animated);

  double minimumZoomScale = 1;
  double maximumZoomScale = 1;
  double zoomScale() const { return zoomScale_; }
  void setZoomScale(double scale, bool animated = false);
  // Zooms so that `rect` (in the zoomed view's coordinates) fills the bounds.
  void zoomTo(const Rect& rect, bool animated = false);
  bool isZooming() const { return zooming_; }

  const std::shared_ptr<PanGestureRecognizer>& panGestureRecognizer() const { return pan_; }
  const std::shared_ptr<PinchGestureRecognizer>& pinchGestureRecognizer();
  const std::shared_ptr<LayoutGuide>& contentLayoutGuide();
  const std::shared_ptr<LayoutGuide>& frameLayoutGuide();

  // Brings the adjusted inset in line with the content inset, the safe
  // area and the content size now (layout does it too).
  void updateAdjustedContentInset();

  void layoutSubviews() override;
  void safeAreaInsetsDidChange() override;
  bool allowsAncestorGesture(const GestureRecognizer& g) const override;

 protected:
  Point clampedOffset(Point p) const;

 private:
  void handlePan();
  // With the interactive mode: resigns the first responder when the pan
  // lifts off over the keyboard.
  void dismissKeyboardIfDraggedOntoIt();
  void handlePinch();
  void startDeceleration(Point target);
  void stepDeceleration(Point target);
  void endDeceleration();
  void animateOffset(Point from, Point to, double elapsed);
  // The offset, within the valid range, that shows `rect` (content
  // coordinates) inside `visible`, a part of the bounds that moves with
  // them, with the least movement.
  Point offsetShowing(const Rect& rect, const Rect& visible) const;
  // Scrolls the window's first responder into view once for each reveal
  // the window asks for, when it lies in this view's content.
  void revealFirstResponder();
  template <typename F>
  void tell(F&& f) {
    if (auto d = delegate.lock()) f(*d);
  }

  Size contentSize_;
  EdgeInsets contentInset_;
  EdgeInsets adjusted_;
  ContentInsetAdjustmentBehavior behavior_ = ContentInsetAdjustmentBehavior::automatic;
  bool dragging_ = false;
  bool decelerating_ = false;
  bool zooming_ = false;
  double zoomScale_ = 1;
  double pinchStartScale_ = 1;
  Point dragStartOffset_;
  std::shared_ptr<PanGestureRecognizer> pan_;
  std::shared_ptr<PinchGestureRecognizer> pinch_;
  std::shared_ptr<LayoutGuide> contentGuide_;
  std::shared_ptr<LayoutGuide> frameGuide_;
  TimerHandle timer_;
  // The window's reveal revision this view last answered.
  std::uint64_t revealedRevision_ = 0;
};

}  // namespace zorb::ui
