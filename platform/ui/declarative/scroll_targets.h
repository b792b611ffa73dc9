// ScrollTargets: what a declarative scroll view with ScrollOptions does
// beyond scrolling: its content margins, the scroll position bound to the
// id of the target at the leading inset (reported when a scroll comes to
// rest, scrolled to when set from outside) and view-aligned resting of a
// drag. The layout pass hands it the targets' frames after each placement;
// the scroll view tells it, as its delegate, when it scrolls and when
// scrolling ends, and it passes each scroll on to the options' `onScroll`.
//
// Main loop; one per scroll view element, kept as long as the element.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/core/rect.h"
#include "platform/ui/declarative/node.h"
#include "platform/ui/views/scroll_view.h"

namespace zorb::ui {

class ScrollTargets final : public ScrollViewDelegate {
 public:
  struct Target {
    std::string id;
    Rect frame;  // in the content's coordinates
  };

  // After each placement: the options as they stand now and the targets in
  // order. Scrolls to the bound position when it changed from outside.
  void update(ScrollView& view, const ScrollOptions& options, bool horizontal, std::vector<Target> targets);

  void scrollViewDidScroll(ScrollView& view) override;
  void scrollViewWillEndDragging(ScrollView& view, Point velocity, Point& target) override;
  void scrollViewDidEndDragging(ScrollView& view, bool willDecelerate) override;
  void scrollViewDidEndDecelerating(ScrollView& view) override;
  void scrollViewDidEndScrollingAnimation(ScrollView& view) override;

 private:
  double leadingOf(const Target& t) const { return horizontal_ ? t.frame.minX() : t.frame.minY(); }
  double insetOf(const ScrollView& view) const;
  // The offset that rests target `i` at the leading inset, clamped.
  Point restingOffset(const ScrollView& view, std::size_t i) const;
  double along(Point p) const { return horizontal_ ? p.x : p.y; }
  // The target whose resting offset is nearest the view's offset; none
  // without targets.
  std::optional<std::size_t> nearest(const ScrollView& view) const;
  void report(ScrollView& view);

  ScrollOptions options_;
  bool horizontal_ = true;
  std::vector<Target> targets_;
  // The position last seen in the binding or reported to it.
  std::optional<std::optional<std::string>> known_;
};

}  // namespace zorb::ui
