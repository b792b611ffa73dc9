/*
 * Computes the colours, vertices and level effects of the speak button's background and the
 * outline of the transcript bubbles, then builds the nodes that draw them. For the button, the
 * engine's amplitude is stored in component state; each change rebuilds the node with new effects
 * and, where the system has meshes, a mesh closure that asks `speakMesh` for the points and
 * colours of the current date. The arithmetic functions keep no state, so the same date and
 * amplitude give the same picture.
 */
#include "app/imagegen/input/speak_button_background.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "app/ui/custom_blur_effect_view.h"
#include "app/ui/stroke_border.h"
#include "platform/ui/declarative/gradients.h"
#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/declarative/system_version.h"

namespace zorb::imagegen {

using namespace ui::nodes;

const std::array<ui::Color, 9>& meshBaseColors() {
  static const std::array<ui::Color, 9> colors = {
      ui::Color(0.95, 0.2, 0.05),  ui::Color(0.97, 0.25, 0.1), ui::Color(0.98, 0.28, 0.11),
      ui::Color(0.95, 0.22, 0.08), ui::Color(0.96, 0.24, 0.09), ui::Color(0.94, 0.26, 0.13),
      ui::Color(0.97, 0.23, 0.08), ui::Color(0.96, 0.21, 0.07), ui::Color(0.98, 0.27, 0.12)};
  return colors;
}

const std::array<MeshPoint, 9>& meshBasePoints() {
  static const std::array<MeshPoint, 9> points = {MeshPoint{0.f, 0.f},   {0.5f, 0.f},   {1.f, 0.f},
                                                  {0.f, 0.5f}, {0.5f, 0.5f}, {1.f, 0.5f},
                                                  {0.f, 1.f},   {0.5f, 1.f},   {1.f, 1.f}};
  return points;
}

// Moves each grid point on its own sine and cosine, shifted by its index so that neighbours do not
// move together. The amplitude sets both pace and reach: at 0 the reach is 0 and the plain grid
// comes back; at 1 the speed is 3 and a point strays at most 0.045 along each axis.
std::array<MeshPoint, 9> animatedPoints(double date, double amplitude) {
  const auto a = static_cast<float>(amplitude);
  // The date is narrowed before any arithmetic, as the mesh asks for.
  const auto t = static_cast<float>(date);
  const float speed = a * 2.5f + 0.5f;
  const float size = a * 0.045f;
  std::array<MeshPoint, 9> out;
  for (std::size_t i = 0; i < 9; ++i) {
    const auto fi = static_cast<float>(i);
    const float dx = std::sin(speed * (t * 0.8f) + fi);
    const float dy = std::cos(speed * (t * 0.6f) + fi);
    out[i] = {meshBasePoints()[i].first + dx * size, meshBasePoints()[i].second + dy * size};
  }
  return out;
}

// Takes the brightness from the largest channel and the saturation from the spread between largest
// and smallest. For (0.95, 0.2, 0.05) the spread is 0.9, the saturation about 0.947 and the hue
// 0.15 / 0.9 / 6, about 0.028.
HSBColor toHSB(const ui::Color& color) {
  const double r = color.red(), g = color.green(), b = color.blue();
  const double maxC = std::max({r, g, b}), minC = std::min({r, g, b});
  const double delta = maxC - minC;
  HSBColor out;
  out.brightness = maxC;
  out.saturation = maxC > 0 ? delta / maxC : 0;
  out.alpha = color.alpha();
  // Greys have no hue; they keep 0, which also avoids dividing by a zero spread.
  if (delta <= 0) return out;
  double h;
  if (maxC == r) {
    h = (g - b) / delta;
  } else if (maxC == g) {
    h = 2 + (b - r) / delta;
  } else {
    h = 4 + (r - g) / delta;
  }
  h /= 6;
  // Only the red case can go below 0, when blue exceeds green; adding 1 brings the hue back onto
  // the circle.
  if (h < 0) h += 1;
  out.hue = h;
  return out;
}

// The inverse of `toHSB`: the hue picks one of six sectors, and `f` is the position inside it. Hue
// 0.028 lies in sector 0 with `f` about 0.167, which gives back (0.95, 0.2, 0.05).
ui::Color fromHSB(const HSBColor& hsb) {
  const double h = (hsb.hue - std::floor(hsb.hue)) * 6;
  const double v = hsb.brightness, s = hsb.saturation;
  // For a tiny negative hue the wrap above can round to exactly 1, which makes `h` 6; the
  // remainder maps that to sector 0.
  const int sector = static_cast<int>(std::floor(h)) % 6;
  const double f = h - std::floor(h);
  const double p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
  switch (sector) {
    case 0: return {v, t, p, hsb.alpha};
    case 1: return {q, v, p, hsb.alpha};
    case 2: return {p, v, t, hsb.alpha};
    case 3: return {p, q, v, hsb.alpha};
    case 4: return {t, p, v, hsb.alpha};
    default: return {v, p, q, hsb.alpha};
  }
}

std::array<ui::Color, 9> animatedColors(double date) {
  std::array<ui::Color, 9> out;
  for (std::size_t i = 0; i < 9; ++i) {
    HSBColor hsb = toHSB(meshBaseColors()[i]);
    // The date stays a double here, so the hues drift smoothly, one cycle in about 6.28 seconds,
    // each vertex 0.3 radians ahead of the one before.
    double h = hsb.hue + 0.03 * std::cos(date + 0.3 * static_cast<double>(i));
    // `trunc` keeps the sign, so a negative hue still needs the step below: 0.028 - 0.03 is -0.002
    // and becomes 0.998, still a red.
    h = h - std::trunc(h);
    if (h < 0) h += 1;
    hsb.hue = h;
    out[i] = fromHSB(hsb);
  }
  return out;
}

ui::MeshGradient speakMesh(double date, double amplitude) {
  ui::MeshGradient mesh;
  mesh.width = 3;
  mesh.height = 3;
  // Points and colours are matched by index, and both lists must hold width times height entries,
  // here 9.
  for (const auto& [x, y] : animatedPoints(date, amplitude)) mesh.points.push_back({x, y});
  for (const auto& c : animatedColors(date)) mesh.colors.push_back(c);
  mesh.background = ui::Color(0.95, 0.2, 0.05);
  return mesh;
}

// Only the scale is capped here; the opacities may exceed 1 and are limited where they are used. A
// level of 0.25 gives glow 0.5, shadow 0.125 and scale 1.075; from 0.5 on the scale stays at 1.15.
LevelEffects levelEffects(double amplitude) {
  return {2 * amplitude, 0.5 * amplitude, std::min(1 + 0.3 * amplitude, 1.15)};
}

BubbleCorners bubbleCorners(bool isTrailing) {
  BubbleCorners c;
  if (isTrailing) {
    c.bottomRight = 9;
  } else {
    c.bottomLeft = 9;
  }
  return c;
}

ui::ShapeSpec bubbleShape(bool isTrailing) {
  const BubbleCorners c = bubbleCorners(isTrailing);
  ui::ShapeSpec shape;
  shape.kind = ui::ShapeKind::custom;
  // The corners are captured by value, because the shape calls this closure after the function has
  // returned.
  shape.outline = [c](double w, double h) {
    std::vector<std::pair<double, double>> pts;
    // No radius may exceed half the shorter side, or opposite corners would overlap. In a bubble
    // 20 high, 18 becomes 10 while 9 stays.
    const double limit = std::min(w, h) / 2;
    // Adds nine points along a quarter circle, starting at angle `from`. With y growing downwards
    // the angles run clockwise on screen, so the four calls must stay in this order; the straight
    // edges come from joining one corner's last point to the next one's first.
    auto corner = [&](double cx, double cy, double radius, double from) {
      const double r = std::min(radius, limit);
      constexpr int kSteps = 8;
      for (int k = 0; k <= kSteps; ++k) {
        const double angle = from + (std::numbers::pi / 2) * k / kSteps;
        pts.emplace_back(cx + r * std::cos(angle), cy + r * std::sin(angle));
      }
    };
    auto rr = [&](double r) { return std::min(r, limit); };
    corner(rr(c.topLeft), rr(c.topLeft), c.topLeft, std::numbers::pi);
    corner(w - rr(c.topRight), rr(c.topRight), c.topRight, 1.5 * std::numbers::pi);
    corner(w - rr(c.bottomRight), h - rr(c.bottomRight), c.bottomRight, 0);
    corner(rr(c.bottomLeft), h - rr(c.bottomLeft), c.bottomLeft, 0.5 * std::numbers::pi);
    return pts;
  };
  return shape;
}

ui::Node AnimatedColorsMeshGradientView(double amplitude, double epochAtTimelineZero) {
  return MeshGradientView(
             [amplitude, epochAtTimelineZero](double now) { return speakMesh(epochAtTimelineZero + now, amplitude); },
             true)
      .ignoresSafeArea()
      .accessibilityIdentifier("speakMesh");
}

ui::Node SpeakButtonBackground(std::shared_ptr<ImageInputEngine> engine, double epochAtTimelineZero) {
  return Component([engine, epochAtTimelineZero](ui::BuildContext& ctx) {
    // Both states receive the same level: `current` feeds the mesh, while `animated` feeds glow,
    // shadow and scale and is the value the spring is tied to.
    auto current = ctx.state<double>(0);
    auto animated = ctx.state<double>(0);
    const bool mesh = ctx.environment(ui::SystemVersion::key()).isAtLeast(18);
    const LevelEffects effects = levelEffects(animated.get());
    const ui::ShapeSpec capsule{ui::ShapeKind::capsule, 0, true};
    ui::Node fill = mesh ? AnimatedColorsMeshGradientView(current.get(), epochAtTimelineZero)
                         : LinearGradient({ui::Color(41 / 255.0, 80 / 255.0, 1, 1, ui::ColorSpace::displayP3),
                                           ui::Color(41 / 255.0, 141 / 255.0, 1, 1, ui::ColorSpace::displayP3)},
                                          ui::UnitPoint::leading(), ui::UnitPoint::trailing())
                               .accessibilityIdentifier("speakLinear");
    auto spring = ui::Animation::spring(0.3, 1);
    return ZStack({fill, RadialGradient({ui::Color::white(), ui::Color::clear()}, ui::UnitPoint::bottom(), 0, 50)
                             .opacity(std::min(1.0, effects.glowOpacity))
                             .accessibilityIdentifier("speakGlow")})
        .clipShape(capsule)
        .shadow(ui::Color::system(ui::SystemColor::systemRed).opacity(std::min(1.0, effects.shadowOpacity)), 10, 0, 6)
        .overlay(appui::StrokeBorder::strokeInside(capsule, ui::Color::white().opacity(0.25), 0.75))
        .scaleEffect(effects.scale)
        .animation(spring, animated.get())
        .accessibilityIdentifier("speakButtonBackground")
        .onReceive([engine, current, animated] {
          // The engine must not be null here. The returned closure shares ownership of the
          // subscription, which keeps it until the closure cancels it.
          auto sub = std::make_shared<runtime::Cancellable>(engine->currentAmplitude.sink([current, animated](double v) {
            current.set(v);
            animated.set(v);
          }));
          return [sub] { sub->cancel(); };
        });
  });
}

ui::Node LumoraBackgroundView(bool isTrailing) {
  return Component([isTrailing](ui::BuildContext& ctx) {
    const bool dark = ctx.traits().isDark();
    const ui::ShapeSpec shape = bubbleShape(isTrailing);
    ui::Node fill;
    // Dark bubbles lay a quarter of black over a faint white blur; light ones use a nearly opaque
    // system background and get an additional standard border.
    if (dark) {
      fill = ZStack({appui::CustomBlurEffectViewRepresentable(16, ui::Color::white(), 0.1),
                     ColorNode(ui::Color::black().opacity(0.25))})
                 .clipShape(shape);
    } else {
      fill = appui::CustomBlurEffectViewRepresentable(16, ui::Color::system(ui::SystemColor::systemBackground), 0.9)
                 .clipShape(shape)
                 .overlay(appui::StrokeBorder::standard(shape));
    }
    return fill.overlay(appui::StrokeBorder::strokeInside(shape, ui::Color::white().opacity(0.25), 0))
        .accessibilityIdentifier(isTrailing ? "bubbleBackground.trailing" : "bubbleBackground.leading");
  });
}

}  // namespace zorb::imagegen
