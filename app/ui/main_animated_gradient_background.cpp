/*
 * Derives the circles' positions and opacities from elapsed time alone, so nothing has to be
 * advanced from frame to frame. gradientCircleState() maps the time to a point on one of three
 * fixed cycles. The node notes when it first had a window, and its timeline then asks for the
 * three states at the current time and stacks the circles in index order.
 */
#include "app/ui/main_animated_gradient_background.h"

#include <cmath>
#include <memory>

#include "app/ui/anchor_overlay_layout.h"
#include "platform/ui/declarative/gradients.h"
#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/declarative/timeline_view.h"
#include "platform/ui/views/window.h"

namespace zorb::appui {

using namespace ui::nodes;

namespace {

struct Cycle {
  double duration;  // at speed 1
  double delay;
  GradientCircleState from;
  GradientCircleState to;
  ui::Color color;
  ui::UnitPoint containerAnchor;
};

const Cycle& cycle(int index) {
  static const Cycle cycles[] = {
      {7.5, 3, {50, 0}, {-50, 1}, ui::Color(8 / 255.0, 206 / 255.0, 1, 1, ui::ColorSpace::displayP3),
       ui::UnitPoint::top()},
      {5, 2.5, {-100, 0}, {100, 1}, ui::Color(8 / 255.0, 49 / 255.0, 1, 1, ui::ColorSpace::displayP3),
       ui::UnitPoint::topLeading()},
      {10, 0, {100, 0}, {-100, 1}, ui::Color(0, 1, 221 / 255.0, 1, ui::ColorSpace::displayP3),
       ui::UnitPoint::topTrailing()},
  };
  // Indexes count from 1; one out of range takes the nearest cycle, so 0 gives the first and 9 the
  // third.
  return cycles[std::clamp(index, 1, 3) - 1];
}

}  // namespace

GradientCircleState gradientCircleState(int index, double elapsed, double speed) {
  const Cycle& c = cycle(index);
  const double duration = c.duration / speed;
  const double delay = c.delay / speed;
  // The circle rests at its start, where the opacity is 0, until the delay has passed. A negative
  // speed makes the duration negative and ends here too.
  if (elapsed <= delay || duration <= 0) return c.from;
  // Linear there and back for ever: even runs go out, odd runs come back.
  const double runs = (elapsed - delay) / duration;
  // Circle 1 at speed 5 has a delay of 0.6 and runs of 1.5. At 2.475 seconds runs is 1.25, so
  // whole is 1 and k is 0.25; the odd run turns k into 0.75, which gives an offset of -25 and an
  // opacity of 0.75.
  const double whole = std::floor(runs);
  double k = runs - whole;
  if (std::fmod(whole, 2) != 0) k = 1 - k;
  return {c.from.offsetX + (c.to.offsetX - c.from.offsetX) * k, c.from.opacity + (c.to.opacity - c.from.opacity) * k};
}

ui::Node MainAnimatedGradientBackground(MainAnimatedGradientBackgroundOptions options) {
  return Component([options](ui::BuildContext& ctx) {
    // The moment the view was first evaluated in a window: its cycles start there.
    auto shownAt = ctx.state<std::shared_ptr<std::optional<double>>>(std::make_shared<std::optional<double>>()).get();
    // Filled once, through the pointer held in the state, so later evaluations find the same start
    // and the cycles do not jump back.
    if (!*shownAt && ctx.window()) *shownAt = ctx.window()->timeline().now();
    return TimelineView([options, shownAt](double now) {
      // Without a window the time stays 0, which leaves all three circles at opacity 0.
      const double elapsed = *shownAt ? now - **shownAt : 0;
      std::vector<ui::Node> layers{ColorNode(ui::Color::clear())};
      for (int i = 1; i <= 3; ++i) {
        const Cycle& c = cycle(i);
        GradientCircleState s = gradientCircleState(i, elapsed, options.speed);
        ui::Node circle = RadialGradient({c.color.opacity(options.intensity), ui::Color::clear()},
                                         ui::UnitPoint::center(), 5, 200)
                              .opacity(s.opacity)
                              .clipShape({ui::ShapeKind::circle})
                              .blur(options.blur)
                              .offset(s.offsetX, options.offset);
        if (options.size) circle = circle.frame(*options.size, *options.size);
        layers.push_back(anchoredOverlay(circle.accessibilityIdentifier("circle" + std::to_string(i)),
                                         c.containerAnchor, ui::UnitPoint::top()));
      }
      return ZStack(layers).opacity(options.opacity).ignoresSafeArea();
    });
  });
}

}  // namespace zorb::appui
