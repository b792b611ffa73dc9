/*
 * Paints one frame of a 2D figure from a look (colours, hair) and a pose (mouth, head, effects).
 * drawPuppet fills the backdrop first, then the body in surface coordinates, then the head in a
 * frame moved and turned about its own centre, and last the petals and hearts in surface
 * coordinates again. Later shapes cover earlier ones, so the order of the steps is part of the
 * picture. Nothing is kept between calls: movement comes from the times and ages in the pose.
 */
#include "tools/companionengine/puppet_drawing.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

namespace zorb::companion_engine {

namespace {

void setColor(cairo_t* cr, std::uint32_t rgb, double alpha = 1.0) {
  cairo_set_source_rgba(cr, ((rgb >> 16) & 0xff) / 255.0, ((rgb >> 8) & 0xff) / 255.0, (rgb & 0xff) / 255.0, alpha);
}

// Hue is counted in turns, not degrees: 0 and 1 are both red. The turn is cut into six sectors; i
// picks the sector and f is the position inside it.
std::uint32_t hsvToRgb(double h, double s, double v) {
  // The double fmod brings negative hues into range as well: -0.25 becomes 0.75, then 4.5, which
  // is sector 4 with f = 0.5.
  h = std::fmod(std::fmod(h, 1.0) + 1.0, 1.0) * 6;
  const int i = static_cast<int>(h);
  const double f = h - i, p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
  double r, g, b;
  switch (i % 6) {
    case 0: r = v; g = t; b = p; break;
    case 1: r = q; g = v; b = p; break;
    case 2: r = p; g = v; b = t; break;
    case 3: r = p; g = q; b = v; break;
    case 4: r = t; g = p; b = v; break;
    default: r = v; g = p; b = q; break;
  }
  // Clamping before rounding keeps each channel within 0 to 255, so none spills into its neighbour
  // when shifted.
  auto c = [](double x) { return static_cast<std::uint32_t>(std::clamp(x, 0.0, 1.0) * 255 + 0.5); };
  return (c(r) << 16) | (c(g) << 8) | c(b);
}

// Blends channel by channel; t = 0 gives a, t = 1 gives b. The default background 0xdfe8f3 mixed
// with 0x202030 at 0.35 gives 156, 162, 175, or 0x9ca2af.
std::uint32_t mix(std::uint32_t a, std::uint32_t b, double t) {
  t = std::clamp(t, 0.0, 1.0);
  std::uint32_t out = 0;
  for (int shift : {16, 8, 0}) {
    const double x = ((a >> shift) & 0xff) * (1 - t) + ((b >> shift) & 0xff) * t;
    out |= static_cast<std::uint32_t>(x + 0.5) << shift;
  }
  return out;
}

void drawBackground(cairo_t* cr, int w, int h, const PuppetLook& look, const PuppetPose& pose,
                    cairo_surface_t* dynamicBackground) {
  // A zero width would divide by zero below, so such a surface gets the gradient, as null does.
  if (dynamicBackground && cairo_image_surface_get_width(dynamicBackground) > 0) {
    const double sw = cairo_image_surface_get_width(dynamicBackground);
    const double sh = cairo_image_surface_get_height(dynamicBackground);
    // The larger ratio makes the image cover the whole picture, cropping the overhang equally on
    // both sides. A 1000x1000 image on 400x800 scales by 0.8 to 800x800 and starts at x = -200.
    const double scale = std::max(w / sw, h / sh);
    cairo_save(cr);
    cairo_translate(cr, (w - sw * scale) / 2, (h - sh * scale) / 2);
    cairo_scale(cr, scale, scale);
    cairo_set_source_surface(cr, dynamicBackground, 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);
    return;
  }
  std::uint32_t top = look.background;
  // Each background number moves the hue by 0.17 of a turn: 1 gives a pale yellow, and 6 wraps
  // from 1.02 to 0.02.
  if (pose.activeBackground > 0) top = hsvToRgb(pose.activeBackground * 0.17, 0.35, 0.95);
  cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, h);
  const std::uint32_t bottom = mix(top, 0x202030, 0.35);
  cairo_pattern_add_color_stop_rgb(g, 0, ((top >> 16) & 0xff) / 255.0, ((top >> 8) & 0xff) / 255.0, (top & 0xff) / 255.0);
  cairo_pattern_add_color_stop_rgb(g, 1, ((bottom >> 16) & 0xff) / 255.0, ((bottom >> 8) & 0xff) / 255.0,
                                   (bottom & 0xff) / 255.0);
  cairo_set_source(cr, g);
  cairo_paint(cr);
  // The context holds its own reference to the pattern, so this releases only the one made here.
  cairo_pattern_destroy(g);
}

}  // namespace

// Expects an empty current path, since the first fill would include anything left in it.
void drawPuppet(cairo_t* cr, int w, int h, const PuppetLook& look, const PuppetPose& pose,
                cairo_surface_t* dynamicBackground) {
  drawBackground(cr, w, h, look, pose, dynamicBackground);
  const double unit = std::min(w, h) / 100.0;  // drawing unit: 1% of the shorter side
  const double cx = w / 2.0 + pose.sway * unit * 1.2;
  const double headR = 17 * unit;
  const double headY = h * 0.42;

  // Body.
  setColor(cr, look.outfit);
  cairo_move_to(cr, cx - 30 * unit, h);
  cairo_curve_to(cr, cx - 28 * unit, headY + headR * 1.6, cx - 12 * unit, headY + headR * 1.25, cx, headY + headR * 1.2);
  cairo_curve_to(cr, cx + 12 * unit, headY + headR * 1.25, cx + 28 * unit, headY + headR * 1.6, cx + 30 * unit, h);
  cairo_close_path(cr);
  cairo_fill(cr);
  // Neck.
  setColor(cr, mix(look.skin, 0x000000, 0.12));
  cairo_rectangle(cr, cx - 5 * unit, headY + headR * 0.7, 10 * unit, headR * 0.55);
  cairo_fill(cr);

  std::uint32_t hair = look.hair;
  // mix clamps the intensity, so values above 1 give the full tint.
  if (look.hairIntensity > 0) hair = mix(hair, hsvToRgb(look.hairH, look.hairS, look.hairV), look.hairIntensity);

  // Until the matching restore the origin is the head's centre, so hair, face and glasses turn
  // together.
  cairo_save(cr);
  cairo_translate(cr, cx, headY);
  // A playing command is a gesture: the head rocks for two seconds, dying away.
  double rock = 0;
  if (pose.command >= 0 && pose.commandAge < 2.0) {
    // Two full swings that shrink evenly: at age 0.25 the angle is 0.12 * 1 * 0.875 = 0.105
    // radians. The factor reaches 0 at age 2, so the head doesn't jump when the gesture ends.
    rock = 0.12 * std::sin(pose.commandAge * 2 * std::numbers::pi) * (1 - pose.commandAge / 2.0);
  }
  cairo_rotate(cr, pose.nod * 0.6 + rock);
  // Long hair behind the head.
  if (look.longHair) {
    setColor(cr, mix(hair, 0x000000, 0.15));
    cairo_rectangle(cr, -headR * 1.1, -headR * 0.2, headR * 2.2, headR * 1.9);
    cairo_fill(cr);
  }
  // Head.
  setColor(cr, look.skin);
  cairo_save(cr);
  cairo_scale(cr, 1.0, 1.12);
  cairo_arc(cr, 0, 0, headR, 0, 2 * std::numbers::pi);
  // The path survives the restore, so the ellipse stays stretched while the scale is gone for what
  // follows.
  cairo_restore(cr);
  cairo_fill(cr);
  // Hair cap.
  setColor(cr, hair);
  cairo_save(cr);
  cairo_scale(cr, 1.0, 1.12);
  // Angles grow clockwise on screen, so this span is the upper half of the ellipse; closing the
  // path cuts it straight across just above the centre.
  cairo_arc(cr, 0, 0, headR * 1.04, std::numbers::pi * 1.02, std::numbers::pi * 1.98);
  cairo_restore(cr);
  cairo_close_path(cr);
  cairo_fill(cr);
  // Eyes, closing briefly every four seconds.
  const bool blink = std::fmod(pose.time, 4.0) < 0.12;
  setColor(cr, 0x2b2b3a);
  for (double side : {-1.0, 1.0}) {
    cairo_save(cr);
    cairo_translate(cr, side * headR * 0.38, -headR * 0.05);
    cairo_scale(cr, 1.0, blink ? 0.15 : 1.0);
    cairo_arc(cr, 0, 0, headR * 0.11, 0, 2 * std::numbers::pi);
    cairo_restore(cr);
    cairo_fill(cr);
  }
  // Mouth: its opening follows the jaw; pressed lips draw a line.
  const double mouthW = headR * (0.42 + 0.25 * std::clamp<double>(pose.jaw, 0, 1) - 0.15 * pose.funnel);
  // The lower bound keeps the height above zero: scaling by zero below would put the context into
  // an error state and stop all later drawing.
  const double mouthH = std::max(headR * 0.03, headR * 0.55 * std::clamp<double>(pose.jaw, 0, 1));
  const double mouthY = headR * 0.52;
  if (pose.jaw < 0.02 && pose.mouthClose > 0.5) {
    setColor(cr, 0x8a3b3b);
    cairo_set_line_width(cr, headR * 0.05);
    cairo_move_to(cr, -mouthW / 2, mouthY);
    cairo_curve_to(cr, -mouthW / 4, mouthY + headR * 0.06, mouthW / 4, mouthY + headR * 0.06, mouthW / 2, mouthY);
    cairo_stroke(cr);
  } else {
    setColor(cr, 0x5a1e24);
    cairo_save(cr);
    cairo_translate(cr, 0, mouthY);
    cairo_scale(cr, mouthW / 2, mouthH / 2);
    cairo_arc(cr, 0, 0, 1, 0, 2 * std::numbers::pi);
    cairo_restore(cr);
    cairo_fill(cr);
  }
  // Glasses (Domric's effect 3).
  if (pose.effect == 3) {
    setColor(cr, 0x111111);
    cairo_set_line_width(cr, headR * 0.05);
    for (double side : {-1.0, 1.0}) {
      cairo_arc(cr, side * headR * 0.38, -headR * 0.05, headR * 0.2, 0, 2 * std::numbers::pi);
      // Stroking inside the loop empties the path; otherwise the second arc would be joined to the
      // first by a line.
      cairo_stroke(cr);
    }
  }
  cairo_restore(cr);

  // Petals (effects 0 to 2) falling over the picture.
  if (pose.effect >= 0 && pose.effect <= 2) {
    setColor(cr, 0xf48fb1, 0.85);
    for (int i = 0; i < 24; ++i) {
      // Positions come from the index alone, so petals don't flicker between frames. They fall 20%
      // of the height per second and wrap at the bottom: petal 3 at age 2 is at 69 + 40 = 109, so
      // 9%.
      const double x = std::fmod(i * 37.0 + pose.effect * 11, 100.0) * w / 100.0;
      const double y = std::fmod(i * 23.0 + pose.effectAge * 20, 100.0) * h / 100.0;
      cairo_arc(cr, x, y, 1.4 * unit, 0, 2 * std::numbers::pi);
      cairo_fill(cr);
    }
  }
  // Buff state: hearts along the top.
  for (int i = 0; i < std::clamp(pose.buffState, 0, 5); ++i) {
    const double x = w * 0.9 - i * 7 * unit, y = h * 0.08;
    setColor(cr, 0xe53950);
    cairo_arc(cr, x - unit, y, 1.2 * unit, 0, 2 * std::numbers::pi);
    cairo_arc(cr, x + unit, y, 1.2 * unit, 0, 2 * std::numbers::pi);
    cairo_fill(cr);
    cairo_move_to(cr, x - 2.2 * unit, y + 0.4 * unit);
    cairo_line_to(cr, x, y + 3 * unit);
    cairo_line_to(cr, x + 2.2 * unit, y + 0.4 * unit);
    cairo_fill(cr);
  }
  // No name is drawn: the app names the companion in its own views, and a
  // label in the picture's corner would lie under the app's top bar and
  // badges.
}

}  // namespace zorb::companion_engine
