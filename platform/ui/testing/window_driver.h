// WindowDriver: a person's hands on a window: finding views (by type,
// identifier, text or accessibility label), their frames in the window and
// whether a person could see them; taps, long presses, drags, pinches and
// typing through the window's touch and keyboard simulation; and a textual
// dump of the tree. Time that a gesture takes goes through `step`, which
// moves the clock the window's views run on.
//
// Lives on the UI thread. Borrows the window, which must outlive it.
//
//   ManualTimeline clock;
//   WindowDriver hands(window, [&](double s) { clock.advance(s); });
//   hands.tap(*hands.find(byAccessibilityLabel("Send")));
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/core/point.h"
#include "platform/ui/core/rect.h"
#include "platform/ui/views/view.h"
#include "platform/ui/views/window.h"

namespace zorb::ui {

using ViewQuery = std::function<bool(const View&)>;

// Views whose class name (View, Label, Button, HStack, Text, ...) is `name`.
ViewQuery byType(std::string name);
ViewQuery byId(std::string accessibilityIdentifier);
// Labels and text views showing `text`, buttons titled `text`, text inputs
// holding it.
ViewQuery byText(std::string text);
ViewQuery byAccessibilityLabel(std::string label);

// The text a view shows: a label's text, a button's title, a text input's
// text (or placeholder when empty); empty otherwise.
std::string shownText(const View& v);

class WindowDriver {
 public:
  // `step` moves the window's clock by some seconds; none: gestures take no time.
  explicit WindowDriver(Window& window, std::function<void(double seconds)> step = {});

  Window& window() const { return *window_; }
  // Lays out what needs it.
  void layout();
  // Moves time by `seconds`, laying out after.
  void advance(double seconds);

  // Depth-first in drawing order; `root` null means the window.
  std::vector<View*> findAll(const ViewQuery& q, const View* root = nullptr) const;
  // The first match, or null.
  View* find(const ViewQuery& q, const View* root = nullptr) const;
  // The first match a person could see, or null.
  View* findVisible(const ViewQuery& q, const View* root = nullptr) const;
  Rect frameInWindow(const View& v) const;
  // In this window, not hidden or transparent itself or above, and at least
  // partly inside the window, every clipping ancestor and every mask's frame.
  bool isVisible(const View& v) const;
  // Visible, and a touch at its centre would reach it (nothing over it
  // takes the touch, it is not still coming in).
  bool isHittable(const View& v) const;

  // Touches at the centre of `v` (or a point in window coordinates), once
  // what needs it is laid out. A tap answers whether the hit view was `v` or
  // inside it; when that layout took `v` out of the window (a view rebuilt
  // is a new one), nothing is touched and a tap answers false.
  bool tap(const View& v);
  void tap(Point p);
  void longPress(const View& v, double seconds = 0.6);
  void longPress(Point p, double seconds = 0.6);
  // Moves one finger by `translation` over `seconds` in 60 steps a second;
  // with a `hold`, the finger then rests there that long before it lifts,
  // so that it lifts at no speed (a scroll under it does not glide on).
  void drag(Point from, Point translation, double seconds = 0.25, double hold = 0);
  void drag(const View& v, Point translation, double seconds = 0.25);
  // Two fingers spread (scale > 1) or close around the centre of `v`.
  void pinch(const View& v, double scale, double seconds = 0.25);
  // Types into the first responder, one character at a time; false when
  // nothing takes text.
  bool type(const std::string& text);

  // One line per view: indentation, class, frame, and what it shows.
  std::string dump(const View* root = nullptr) const;

 private:
  void step(double seconds);
  std::optional<Point> centreAfterLayout(const View& v);

  Window* window_;
  std::function<void(double)> step_;
};

}  // namespace zorb::ui
