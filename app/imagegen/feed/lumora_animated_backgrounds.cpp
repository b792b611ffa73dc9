#include "app/imagegen/feed/lumora_animated_backgrounds.h"

#include <cmath>
#include <memory>
#include <numbers>
#include <optional>
#include <vector>

#include "platform/ui/declarative/gradients.h"
#include "platform/ui/declarative/node_impl.h"

namespace zorb::imagegen {

using namespace ui::nodes;

namespace {

// How far above the card's bottom edge the glow reaches: the purple
// circle's radius and the spread of its blur (a blur spreads a drawing by
// one and a half times its radius, no further). Above that the glow is
// clear, so it is laid out in that band alone and each of its frames draws
// only the band again, not the whole card under it.
constexpr double kGlowReach = 80 + 1.5 * 30;
// The hue turns 72 degrees a second: a beat (a thirtieth of a second)
// moves the glow's colours, at its 0.2 opacity, by about two levels of 255
// at most, and a frame more often would mostly draw the same pixels.
static_assert(DemoWallBeat::kFramesPerSecond == 30);

// The glow is drawn at a quarter of its size and scaled up to it. Its
// blurs (20 and 30 points) leave nothing finer than some ten points to
// show, so its flattened drawing, whose hue turns on every frame, holds a
// sixteenth of the pixels the band has and looks the same scaled up
// smoothly. A point of clear canvas around it keeps the card's edges,
// where the glow is brightest, inside that drawing when it is scaled up.
constexpr double kGlowShrink = 4;
constexpr double kGlowMargin = 1;

ui::ShapeSpec outline() {
  return ui::ShapeSpec{.kind = ui::ShapeKind::roundedRectangle, .cornerRadius = kLumoraGlowCornerRadius,
                       .continuous = true};
}

// `shape` with its centre on the canvas's point at `corner`.
ui::Node centredOn(ui::Node shape, double width, double height, ui::Alignment corner, double dx) {
  return ZStack(corner, {ColorNode(ui::Color::clear()), shape.frame(width, height).offset(dx, height / 2)});
}

// The glow over a band of `size`, its shapes' sizes and blurs in points of
// the band.
ui::Node glow(double hue, ui::Size size) {
  const ui::Color purple(0.69, 0.32, 0.87);
  const ui::Color blue(0.0, 0.48, 1.0);
  const ui::Color green(0.2, 0.78, 0.35);
  constexpr double k = kGlowShrink;
  return ZStack({ColorNode(ui::Color::clear()),
                 centredOn(Circle().fill(purple).blur(30 / k), 160 / k, 160 / k, ui::Alignment::bottomLeading(), -80 / k),
                 centredOn(Ellipse().fill(blue).blur(20 / k), 340 / k, 80 / k, ui::Alignment::bottom(), 0),
                 centredOn(Circle().fill(green).blur(20 / k), 120 / k, 120 / k, ui::Alignment::bottomTrailing(), 60 / k)})
      .frame(size.width / k, size.height / k)
      .padding(kGlowMargin)
      .drawingGroup()
      .hueRotation(hue)
      .scaleEffect(k)
      .frame(size.width, size.height)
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

ui::Node LumoraAnimatedForeground(bool moving, std::shared_ptr<DemoWallBeat> beat) {
  return Component([moving, beat](ui::BuildContext& ctx) {
    // When the layer first drew, on the window's timeline; kept over rebuilds.
    auto appeared = ctx.state(std::make_shared<std::optional<double>>()).get();
    return ZStack(ui::Alignment::bottom(),
                  {ColorNode(ui::Color::clear()),
                   LinearGradient(std::vector<ui::Color>{ui::Color::clear(), ui::Color(0.0, 0.48, 1.0)}, ui::UnitPoint::top(),
                                  ui::UnitPoint::bottom())
                       .opacity(0.3),
                   OnDemoWallBeat(
                       beat,
                       [appeared](double now) {
                         if (!*appeared) *appeared = now;
                         const double hue = lumoraGlowHueRotation(now - **appeared);
                         return GeometryReader([hue](const ui::GeometryProxy& band) { return glow(hue, band.size); });
                       },
                       [moving](double) { return moving; })
                       .frame(std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, kGlowReach,
                              ui::Alignment::bottom())})
        .clipShape(outline())
        .allowsHitTesting(false)
        .accessibilityIdentifier("lumoraAnimatedForeground");
  });
}

}  // namespace zorb::imagegen
