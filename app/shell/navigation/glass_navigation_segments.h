// The top bar's glass tabs (systems from 26 with the gate
// "ios_26_glass_navigation_bar_enabled"): the segment list built from the
// main screen's state, and the control that draws them with a glass pill
// under the selected one.
//
// The control's position is in segment units (0 the first tab); the bar's
// page position is one more (0 sidebar, 1 Ask). The pill follows the
// binding continuously, so it moves with the pager; the user can tap a tab,
// touch down on one (the pill jumps there and is committed on release) or
// slide along the row (the pill follows the finger and snaps to the nearest
// tab on release). Two cool-downs keep the binding's updates and the
// gestures from fighting: taps in the same turn as a commit are ignored,
// and for 0.5 s after a user selection outside positions are held back
// (the last one is applied afterwards).
//
// GlassSegmentsModel holds the control's state and rules; the view draws a
// snapshot of it. Both live on the main loop (the cool-down timer and the
// posted end of a commit run there).
//
//   GlassSegmentsModel model(loop, [&](double v) { page = v + 1; }, [&] { redraw(); });
//   model.externalChanged(page - 1);
//   Node tabs = GlassNavigationSegmentsView(model, segments);
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/runtime/cancellable.h"
#include "platform/runtime/main_loop.h"
#include "platform/ui/core/rect.h"
#include "platform/ui/declarative/node.h"

namespace zorb::shell::navigation {

// One tab: its stable id ("ask", "lumora", "companions"), its title, its
// pulsing dot, and what a tap on it does besides selecting it.
struct GlassNavigationSegment {
  std::string id;
  std::string title;
  bool showsBadge = false;
  std::function<void()> action;
  // The action takes no part.
  friend bool operator==(const GlassNavigationSegment& a, const GlassNavigationSegment& b) {
    return a.id == b.id && a.title == b.title && a.showsBadge == b.showsBadge;
  }
};

struct GlassSegmentInputs {
  bool enableAvatars = false;
  bool lumoraBadge = false;
  bool companionsBadge = false;
  std::string companionsTitle = "Companions";
  // The Lumora tab's tap ("image_feed_opened" with source "tabbar").
  std::function<void()> lumoraTapped;
};
// Ask, Lumora and (with companions) Companions, in that order.
std::vector<GlassNavigationSegment> glassNavigationSegments(const GlassSegmentInputs& inputs);

// The adapter's shift between the bar's page position and segment units.
inline double segmentPosition(double page) { return page - 1; }
inline double pageForSegmentPosition(double position) { return position + 1; }

class GlassSegmentsModel {
 public:
  // `writeSelection` receives every committed or tapped selection (segment
  // units); `changed` runs after every change of what the view draws.
  GlassSegmentsModel(runtime::MainLoop& loop, std::function<void(double)> writeSelection,
                     std::function<void()> changed);
  GlassSegmentsModel(const GlassSegmentsModel&) = delete;
  GlassSegmentsModel& operator=(const GlassSegmentsModel&) = delete;

  void setSegments(std::vector<GlassNavigationSegment> segments);
  const std::vector<GlassNavigationSegment>& segments() const { return segments_; }
  // A tab's measured frame in the row (without its extra touch area);
  // entries are only added or overwritten.
  void setSegmentFrame(const std::string& id, ui::Rect frame);

  // ---- Geometry ----
  // The frames by left edge, the first n (n segments) only.
  std::vector<ui::Rect> sortedSegmentFrames() const;
  // The position under horizontal coordinate `x`, fractional inside a tab
  // or a gap, beyond the ends by the end tab's width.
  double fractionalIndex(double x) const;
  // The pill for position `p`: interpolated between two tabs, the end tab
  // moved by 4 |d|^0.55 points beyond either end.
  ui::Rect indicatorFrame(double p) const;
  // Whether tab `i` is drawn selected (within half a tab of the pill).
  bool isSelected(std::size_t i) const;

  // ---- Inputs ----
  // A new outside position (also the first, at appearance).
  void externalChanged(double v);
  // A tap on tab `i`.
  void tap(std::size_t i);
  // The press recogniser (no minimum distance): a change at `x`, its end.
  void pressChanged(double x);
  void pressEnded();
  // The slide recogniser (5 points): a change at `x`, its end at `x`, and
  // its end or cancellation as the recogniser stops.
  void dragChanged(double x);
  void dragEnded(double x);
  void dragStopped();

  // ---- Rules, public for the tests ----
  void followExternalIndex(double v);
  void startExternalCooldown();
  void commitSelection(double c);

  // ---- State ----
  double internalSelectedIndex() const { return internalSelectedIndex_; }
  bool isPressing() const { return isPressing_; }
  bool isDragging() const { return isDragging_; }
  bool isInternalCoolingDown() const { return isInternalCoolingDown_; }
  bool isExternalCoolingDown() const { return isExternalCoolingDown_; }
  std::optional<double> lastIgnoredExternalIndex() const { return lastIgnoredExternalIndex_; }
  // How the last change of the pill's position moves (none: at once).
  std::optional<ui::Animation> lastIndicatorAnimation() const { return lastAnimation_; }

 private:
  void setInternal(double v, std::optional<ui::Animation> animation);
  void notify() const;

  runtime::MainLoop& loop_;
  std::function<void(double)> writeSelection_;
  std::function<void()> changed_;
  std::vector<GlassNavigationSegment> segments_;
  std::map<std::string, ui::Rect> segmentFrameTable_;
  double internalSelectedIndex_ = 0;
  bool isPressing_ = false;
  bool isDragging_ = false;
  double dragStartIndex_ = 0;
  bool isInternalCoolingDown_ = false;
  bool isExternalCoolingDown_ = false;
  runtime::Cancellable externalCooldownTimer_;
  std::optional<double> lastIgnoredExternalIndex_;
  std::optional<ui::Animation> lastAnimation_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The row of tabs over the model's current state; the view reports each
// tab's frame and the gestures back to the model, which must outlive it.
ui::Node GlassNavigationSegmentsView(GlassSegmentsModel& model);

}  // namespace zorb::shell::navigation
