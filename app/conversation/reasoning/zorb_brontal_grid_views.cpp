/*
 * Wraps each grid in a canvas that works out its dots while drawing, when the real width is known,
 * and paints them through one shared routine. The views hold no state: the caller passes a new
 * date or pulse for each frame.
 */
#include "app/conversation/reasoning/zorb_brontal_grid_views.h"

#include "app/conversation/reasoning/reasoning_colors.h"
#include "platform/ui/canvas/canvas.h"

namespace zorb::conversation {

using namespace ui::nodes;

namespace {

void draw(ui::CanvasContext& context, const BrontalGridGeometry& grid, const std::vector<BrontalDot>& dots) {
  const ui::Color secondary = adaptiveSecondary();
  const ui::Color accent = ui::Color::system(ui::SystemColor::systemOrange);
  for (const auto& dot : dots) {
    // The dot's fill kind picks the colour and its opacity is applied on top, so dimming is
    // decided entirely by the dot functions.
    const ui::Color& base = dot.fill == BrontalDot::Fill::accent ? accent : secondary;
    context.fill(ui::Path::ellipse({dot.x, dot.y, grid.dotSize, grid.dotSize}),
                 base.opacity(dot.opacity));
  }
}

}  // namespace

ui::Node ZorbBrontalInitializingView(ZorbBrontalInitializingState state, int rows, int colsToAnimate, double date,
                                     std::optional<double> initializedStartDate, std::uint64_t seed) {
  // Used only for the height, which does not depend on the width: four rows take 19.5 points and
  // one row takes 3.
  const BrontalGridGeometry shape{.rows = rows};
  return Canvas([=](ui::CanvasContext& context, ui::Size size) {
           BrontalGridGeometry grid{.rows = rows, .width = size.width};
           draw(context, grid,
                brontalInitializingDots(grid, state, colsToAnimate, date, initializedStartDate, seed));
         })
      .frame(std::nullopt, shape.height());
}

ui::Node ZorbBrontalProgressView(bool isFinished, double progress, int rows, double pulse) {
  const BrontalGridGeometry shape{.rows = rows};
  return Canvas([=](ui::CanvasContext& context, ui::Size size) {
           // Must use the same row count as the shape outside, or the dots would not fit the
           // frame's height.
           BrontalGridGeometry grid{.rows = rows, .width = size.width};
           draw(context, grid, brontalProgressDots(grid, progress, isFinished, pulse));
         })
      .frame(std::nullopt, shape.height());
}

}  // namespace zorb::conversation
