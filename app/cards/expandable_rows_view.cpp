/*
 * Shows a list either as a short window of rows with a button to expand it, or in full with a
 * button to go back. One piece of state drives it all: a row range means collapsed, none means all
 * rows. That value goes to the caller's content function, which builds the rows, and it decides
 * which button appears. The buttons change the state inside an animation, so the switch and the
 * button transitions run together.
 */
#include "app/cards/expandable_rows_view.h"

#include <algorithm>
#include <utility>

#include "app/cards/card_segmented_control.h"
#include "app/ui/button_view.h"
#include "app/ui/view_utilities.h"
#include "platform/ui/declarative/gradients.h"
#include "platform/ui/declarative/node_impl.h"

namespace zorb::cards {

using namespace ui::nodes;

// The range excludes its end. With 10 rows and 4 visible, highlighting row 5 gives 3 to 7, and row
// 1 gives 0 to 4, as the start cannot go below zero.
RowRange collapsedWindow(int count, int visible, std::optional<int> highlighted) {
  int start = highlighted ? std::max(0, *highlighted - visible / 2) : 0;
  int end = start + visible;
  // Near the end the window slides back instead of shrinking: highlighting row 9 of 10 would give
  // 7 to 11 and becomes 6 to 10.
  if (end > count) {
    start = std::max(0, count - visible);
    end = count;
  }
  return {start, end};
}

ui::Node ExpandButton(bool shouldExpand, std::function<void()> action) {
  auto run = [action = std::move(action)] { ui::withAnimation(ui::Animation::spring(0.3, 1.0), action); };
  return appui::ButtonView(run, [shouldExpand](bool pressed) {
    return Text(shouldExpand ? "Show more" : "Show less")
        .foregroundColor(cardAccentColor())
        .fontWeight(ui::FontWeight::semibold)
        .padding(ui::Edge::vertical, 8)
        .padding(ui::Edge::horizontal, 16)
        .scaleEffect(pressed ? 0.98 : 1)
        .frame(std::nullopt, std::nullopt, 1e300, std::nullopt, std::nullopt, 1e300);
  });
}

ui::Node ExpandableRowsView(int count, std::optional<int> initialVisibleRowsCount, std::optional<int> highlightedRow,
                            std::function<ui::Node(std::optional<RowRange>)> content, bool startExpanded) {
  return Component([=, content = std::move(content)](ui::BuildContext& ctx) {
    // A list that fits exactly, or has no visible count, is not collapsible: it gets no button and
    // content receives no range.
    const bool collapsible = initialVisibleRowsCount && *initialVisibleRowsCount < count;
    // Shared by the initial state and the "Show less" action, so collapsing returns to the same
    // window around the highlighted row.
    auto window = [=] { return collapsedWindow(count, initialVisibleRowsCount.value_or(count), highlightedRow); };
    auto visibleRows = ctx.state<std::optional<RowRange>>(collapsible && !startExpanded ? std::optional<RowRange>(window())
                                                                                       : std::nullopt);
    const bool collapsed = collapsible && visibleRows.get().has_value();
    const bool expandedWithWayBack = collapsible && !visibleRows.get().has_value();
    // One height sizes the fade, the cleared capsule and the button, which keeps the three lined
    // up.
    const double buttonHeight = appui::scaledMetric(ctx, kExpandButtonHeight);
    const double blurWidth = appui::scaledMetric(ctx, kExpandButtonBlurWidth);

    ui::Node rows = VStack({.spacing = appui::scaledMetric(ctx, kExpandRowsSpacing)}, {content(visibleRows.get())});
    if (collapsed) {
      // Rows fade out over the bottom button height and are cleared, with
      // soft edges, behind the button itself.
      ui::Node fade = VStack({.spacing = 0}, {Rectangle().fill(ui::Color::black()),
                                              LinearGradient({ui::Color::black(), ui::Color::clear()},
                                                             ui::UnitPoint::top(), ui::UnitPoint::bottom())
                                                  .frame(std::nullopt, buttonHeight)});
      ui::Node mask = appui::reverseMask(fade, ui::Alignment::bottom(), 0,
                                         ShapeNode({ui::ShapeKind::capsule, 0, true})
                                             .fill(ui::Color::black())
                                             .frame(blurWidth, buttonHeight)
                                             .blur(6));
      // The mask goes on before the overlay; the other way round it would fade and cut out the
      // button as well.
      rows = rows.mask(mask).overlay(
          ExpandButton(true, [visibleRows] { visibleRows.set(std::nullopt); })
              .frame(std::nullopt, buttonHeight)
              .transition(ui::AnyTransition::offset(0, 64)
                              .combined(ui::AnyTransition::opacity())
                              .combined(ui::AnyTransition::scale(0.95))),
          ui::Alignment::bottom());
    }
    std::vector<ui::Node> children{rows};
    if (expandedWithWayBack) {
      // Unlike the expand button, which lies over the fading rows, this one is a separate child
      // below them and takes its own height, so it covers no row.
      children.push_back(ExpandButton(false, [visibleRows, window] { visibleRows.set(window()); })
                             .frame(std::nullopt, buttonHeight)
                             .padding(ui::Edge::bottom, buttonHeight * 0.1)
                             .transition(ui::AnyTransition::opacity().combined(ui::AnyTransition::scale(0.95))));
    }
    return VStack({.spacing = 0}, std::move(children));
  });
}

}  // namespace zorb::cards
