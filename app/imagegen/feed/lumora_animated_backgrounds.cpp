#include "app/imagegen/feed/lumora_animated_backgrounds.h"

#include <cmath>
#include <memory>
#include <numbers>
#include <optional>
#include <vector>

#include "platform/ui/declarative/gradients.h"
#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/declarative/timeline_view.h"

namespace zorb::imagegen {

using namespace ui::nodes;

namespace {

// How far above the card's bottom edge the glow reaches: the purple
// circle's radius and the spread of its blur (a blur spreads a drawing by
// one and a half times its radius, no further). Above that the glow is
// clear, so it is laid out in that band alone and each of its frames draws
// only the band again, not the whole card under it.
constexpr double kGlowReach = 80 + 1.5 * 30;
// The hue turns 72 degrees a second: a thirtieth of a second moves the
// glow's colours, at its 0.2 opacity, by about two levels of 255 at most,
// and a frame more often would mostly draw the same pixels.
constexpr double kGlowFramesPerSecond = 30;

ui::ShapeSpec outline() {
  return ui::ShapeSpec{.kind = ui::ShapeKind::roundedRectangle, .cornerRadius = kLumoraGlowCornerRadius,
                       .continuous = true};
}

// `shape` with its centre on the canvas's point at `corner`.
ui::Node centredOn(ui::Node shape, double width, double height, ui::Alignment corner, double dx) {
  return ZStack(corner, {ColorNode(ui::Color::clear()), shape.frame(width, height).offset(dx, height / 2)});
}

ui::Node glow(double hue) {
  const ui::Color purple(0.69, 0.32, 0.87);
  const ui::Color blue(0.0, 0.48, 1.0);
  const ui::Color green(0.2, 0.78, 0.35);
  return ZStack({ColorNode(ui::Color::clear()),
                 centredOn(Circle().fill(purple).blur(30), 160, 160, ui::Alignment::bottomLeading(), -80),
                 centredOn(Ellipse().fill(blue).blur(20), 340, 80, ui::Alignment::bottom(), 0),
                 centredOn(Circle().fill(green).blur(20), 120, 120, ui::Alignment::bottomTrailing(), 60)})
      .drawingGroup()
      .hueRotation(hue)
      .opacity(0.2)
      .accessibilityIdentifier("lumoraGlow");
}

}  // namespace

double lumoraGlowHueRotation(double secondsSinceAppear) {
  const double running = secondsSinceAppear - kLumoraGlowStartDelay;
  if (running <= 0) return 0;
  const double turn = std::fmod(running, kLumoraGlowHuePeriod) / kLumoraGlowHuePeriod;
  return 2 * std::numbers::pi * turn;
}

ui::Node LumoraAnimatedBackground() {
  return ColorNode(ui::Color::black()).clipShape(outline()).accessibilityIdentifier("lumoraAnimatedBackground");
}

ui::Node LumoraAnimatedForeground(bool moving) {
  return Component([moving](ui::BuildContext& ctx) {
    // When the layer first drew, on the window's timeline; kept over rebuilds.
    auto appeared = ctx.state(std::make_shared<std::optional<double>>()).get();
    return ZStack(ui::Alignment::bottom(),
                  {ColorNode(ui::Color::clear()),
                   LinearGradient(std::vector<ui::Color>{ui::Color::clear(), ui::Color(0.0, 0.48, 1.0)}, ui::UnitPoint::top(),
                                  ui::UnitPoint::bottom())
                       .opacity(0.3),
                   TimelineView(
                       [appeared](double now) {
                         if (!*appeared) *appeared = now;
                         return glow(lumoraGlowHueRotation(now - **appeared));
                       },
                       kGlowFramesPerSecond, [moving](double) { return moving; })
                       .frame(std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, kGlowReach,
                              ui::Alignment::bottom())})
        .clipShape(outline())
        .allowsHitTesting(false)
        .accessibilityIdentifier("lumoraAnimatedForeground");
  });
}

}  // namespace zorb::imagegen
