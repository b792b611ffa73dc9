/*
 * Defines the colours of the sky scene and how to sample them. The stop tables pair one shared
 * list of eight locations with eight colours each, and colorAt interpolates between neighbouring
 * stops for a position x. Tables and tints are built on first use and then returned by reference,
 * valid for the rest of the program.
 */
#include "app/cards/kinds/weather/sky_palette.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace zorb::weather {

using ui::Color;
using ui::ColorSpace;
using ui::GradientStop;

Color colorFromHSB(double hue, double saturation, double brightness, double alpha) {
  // Hue wraps around: 1.25 counts as 0.25, giving h = 1.5, sector 1 and f = 0.5. A tiny negative
  // hue can round up to a full 6, which the remainder below turns into sector 0.
  const double h = (hue - std::floor(hue)) * 6;
  const int sector = static_cast<int>(std::floor(h)) % 6;
  const double f = h - std::floor(h);
  const double v = brightness;
  const double p = v * (1 - saturation);
  const double q = v * (1 - saturation * f);
  const double t = v * (1 - saturation * (1 - f));
  double r = v, g = t, b = p;
  switch (sector) {
    case 0: r = v, g = t, b = p; break;
    case 1: r = q, g = v, b = p; break;
    case 2: r = p, g = v, b = t; break;
    case 3: r = p, g = q, b = v; break;
    case 4: r = t, g = p, b = v; break;
    default: r = v, g = p, b = q; break;
  }
  return Color(r, g, b, alpha, ColorSpace::displayP3);
}

// The stops must be in ascending order of location, and an empty list ends the program. Outside
// the stops the nearest end colour is returned.
Color colorAt(const std::vector<GradientStop>& stops, double x) {
  if (stops.empty()) {
    std::fputs("Attempted to read color from empty stop array.\n", stderr);
    std::abort();
  }
  auto rebuilt = [](const Color& c) { return Color(c.red(), c.green(), c.blue(), c.alpha(), ColorSpace::displayP3); };
  if (stops.front().location >= x) return rebuilt(stops.front().color);
  for (std::size_t i = 1; i < stops.size(); ++i) {
    // Finds the first stop at or after x, so the one before it lies below x. For stops at 0.25 and
    // 0.33, x = 0.29 gives t = 0.5, an even mix.
    if (stops[i].location < x) continue;
    const GradientStop& lower = stops[i - 1];
    const GradientStop& upper = stops[i];
    if (!(upper.location > lower.location)) return rebuilt(lower.color);
    const double t = (x - lower.location) / (upper.location - lower.location);
    auto mix = [t](double a, double b) { return (1 - t) * a + t * b; };
    return Color(mix(lower.color.red(), upper.color.red()), mix(lower.color.green(), upper.color.green()),
                 mix(lower.color.blue(), upper.color.blue()), mix(lower.color.alpha(), upper.color.alpha()),
                 ColorSpace::displayP3);
  }
  return rebuilt(stops.back().color);
}

namespace {

// Ascending, as colorAt requires, and paired by index with the colour lists below; moving one
// location shifts the sky and the stars together.
const double kLocations[8] = {0, 0.25, 0.33, 0.38, 0.7, 0.78, 0.82, 1};

std::vector<GradientStop> stopsOf(const Color (&colors)[8]) {
  std::vector<GradientStop> out;
  for (int i = 0; i < 8; ++i) out.push_back({kLocations[i], colors[i]});
  return out;
}

// Black and white mixed with weights (1 − w, w).
Color grey(double w) {
  const Color black = Color::black(), white = Color::white();
  auto mix = [w](double a, double b) { return (1 - w) * a + w * b; };
  return Color(mix(black.red(), white.red()), mix(black.green(), white.green()), mix(black.blue(), white.blue()),
               mix(black.alpha(), white.alpha()), ColorSpace::displayP3);
}

}  // namespace

const std::vector<GradientStop>& skyTopStops() {
  static const std::vector<GradientStop> stops = [] {
    const Color night = colorFromHSB(0.66, 0.8, 0.1), dawn = colorFromHSB(0.62, 0.6, 0.42),
                day = colorFromHSB(0.6, 0.6, 0.6), dusk = dawn;
    // Equal neighbours hold a colour steady: day lasts from 0.38 to 0.7. The first and last are
    // both night, so passing from 1 back to 0 shows no jump.
    const Color colors[8] = {night, night, dawn, day, day, dusk, night, night};
    return stopsOf(colors);
  }();
  return stops;
}

const std::vector<GradientStop>& skyBottomStops() {
  static const std::vector<GradientStop> stops = [] {
    const Color night = colorFromHSB(0.62, 0.5, 0.33), dawn = colorFromHSB(0.95, 0.35, 0.66),
                day = colorFromHSB(0.6, 0.4, 0.85), dusk = colorFromHSB(0.05, 0.34, 0.65);
    const Color colors[8] = {night, night, dawn, day, day, dusk, night, night};
    return stopsOf(colors);
  }();
  return stops;
}

const std::vector<GradientStop>& starsVisibilityStops() {
  static const std::vector<GradientStop> stops = [] {
    const Color on = Color::white(), off = Color::clear();
    // Stars fade out between 0.25 and 0.33 and return between 0.78 and 0.82, in step with the
    // night colours of the sky.
    const Color colors[8] = {on, on, off, off, off, off, on, on};
    return stopsOf(colors);
  }();
  return stops;
}

const SkyTints& skyTints() {
  // The values are matched to the fields of SkyTints by position, so their order must follow the
  // struct.
  static const SkyTints tints{
      colorFromHSB(0.11, 0.4, 0.7), colorFromHSB(0.11, 0.9, 0.7),   colorFromHSB(0.675, 0.6, 0.3),
      colorFromHSB(0.695, 0.3, 0.4), grey(0.7),                     grey(0.5),
  };
  return tints;
}

}  // namespace zorb::weather
