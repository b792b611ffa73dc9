// View utilities for declarative screens: the toolbar button that closes or
// goes back and dismisses the presentation, three ways to learn a view's
// geometry, the two-sided alignment, a visibility report, an inverted mask
// and a random colour.
//
// Build declarative nodes; used on the main loop. Callbacks that report
// geometry run after the layout pass that measured it, never inside it.
//
//   Node sheet = toolbarDismissButton(content, ToolbarPlacement::primaryAction);
//   Node row = readFrame(label, ui::CoordinateSpace::named("ComboBox"), [&](ui::Rect r) { model.frame = r; });
#pragma once

#include <functional>
#include <optional>
#include <random>
#include <utility>
#include <vector>

#include "platform/ui/core/color.h"
#include "platform/ui/declarative/node.h"
#include "platform/ui/declarative/node_impl.h"

namespace zorb::appui {

// Where a toolbar item sits around the presented content.
enum class ToolbarPlacement { primaryAction, cancellationAction, topBarLeading, topBarTrailing, bottomBar };

struct PresentationEnvironment {
  // Dismisses the presentation the content is shown in: the hosting
  // controller holding it sets it (ui::presentationDismiss), a presenter of
  // its own may set another. Does nothing outside a hosting controller.
  static const ui::EnvironmentKey<std::function<void()>>& dismiss();
};

// The dismiss button: a cross on a faint disc (close) or an arrow (back). On
// systems from 26 the close form is the bare cross. The button runs `action`.
ui::Node ToolbarDismissButton(bool isClose, std::function<void()> action);

// `content` with a dismiss button at `placement`: a tap runs
// `additionalAction`, then dismisses with the default animation.
ui::Node toolbarDismissButton(ui::Node content, ToolbarPlacement placement, bool isClose = true,
                              std::function<void()> additionalAction = {});

// Calls `size` once per distinct size the view is laid out at, on a later
// turn of the main loop (never inside the view update).
ui::Node instantSizeReader(ui::Node content, std::function<void(ui::Size)> size);
// Calls `size` after each layout pass in which the view's size changed.
ui::Node readContentSize(ui::Node content, std::function<void(ui::Size)> size);
// Calls `frame` after each layout pass in which the view's frame in `space` changed.
ui::Node readFrame(ui::Node content, ui::CoordinateSpace space, std::function<void(ui::Rect)> frame);

// Calls `onChange` when the view comes on screen (its frame meets the
// window) or goes off it; only changes are reported, and a view first laid
// out off screen reports nothing until it shows.
ui::Node onVisibilityChange(ui::Node content, std::function<void(bool)> onChange);

// `content` visible everywhere except where `shape` is drawn (placed at
// `alignment`); content up to `outset` points outside the view stays.
ui::Node reverseMask(ui::Node content, ui::Alignment alignment, double outset, ui::Node shape);

// A length given at the default text size, scaled with the user's text
// size along the body style (the platform's scaled metric).
double scaledMetric(const ui::BuildContext& ctx, double value);

// An opaque colour with red, green and blue drawn uniformly from 0 to 1.
ui::Color randomColor();

// Children placed so that each one's own point (its alignment; the
// top-leading corner when it has none) sits on one common point; the
// container is as large as the union of the children.
ui::Node TwoSidedStack(std::vector<std::pair<ui::Node, std::optional<ui::Alignment>>> children);

// The layout behind TwoSidedStack, one anchor per child.
class TwoSidedAlignmentLayout : public ui::CustomLayout {
 public:
  explicit TwoSidedAlignmentLayout(std::vector<ui::UnitPoint> anchors) : anchors_(std::move(anchors)) {}
  ui::Size sizeThatFits(const ui::ProposedSize& proposal, std::vector<ui::LayoutSubview>& subviews,
                        std::any& cache) override;
  void placeSubviews(const ui::Rect& bounds, const ui::ProposedSize& proposal,
                     std::vector<ui::LayoutSubview>& subviews, std::any& cache) override;

 private:
  // The union of the children around the common point at (0, 0).
  ui::Rect unionRect(const ui::ProposedSize& proposal, std::vector<ui::LayoutSubview>& subviews) const;
  std::vector<ui::UnitPoint> anchors_;
};

// The unit point an alignment names in a left-to-right layout.
ui::UnitPoint unitPoint(ui::Alignment alignment);

}  // namespace zorb::appui
