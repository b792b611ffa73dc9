// StrokeBorder: the app's hairline outline, a thin line drawn just inside a
// shape's edge, with its own colour and width in light and in dark
// appearance. Two environment values carry the standard border (outlines of
// cards, chips, fields and buttons) and the alternative one (circles of the
// image input); setting one for a subtree changes every border below it.
//
// The outline functions return the outline alone (no fill), so callers put
// it in an overlay of the view they outline, with that view's clip shape.
// Declarative nodes; built on the main loop.
//
//   Node card = content.clipShape(roundedRect)
//                   .overlay(StrokeBorder::standard(roundedRect));
#pragma once

#include <optional>
#include <utility>

#include "platform/ui/core/color.h"
#include "platform/ui/declarative/node.h"

namespace zorb::appui {

struct StrokeBorder {
  ui::Color darkColor;
  ui::Color lightColor;
  double darkLineWidth = 1;
  double lightLineWidth = 1;

  // Primary colour at 0.05 dark, 0.1 light; 2 points dark, 0.75 light.
  static const ui::EnvironmentKey<StrokeBorder>& standardStrokeBorder();
  // Primary colour at 0.05, 1 point, in both appearances.
  static const ui::EnvironmentKey<StrokeBorder>& altStrokeBorder();

  // The colour and width for an appearance; a custom colour replaces only
  // the colour of its own appearance, never the width.
  std::pair<ui::Color, double> resolve(bool dark, const std::optional<ui::Color>& customLightColor,
                                       const std::optional<ui::Color>& customDarkColor) const;

  // The outline of `shape` with the environment's standard border.
  static ui::Node standard(ui::ShapeSpec shape, std::optional<ui::Color> customLightColor = std::nullopt,
                           std::optional<ui::Color> customDarkColor = std::nullopt);
  // The outline of `shape` with the environment's alternative border.
  static ui::Node alt(ui::ShapeSpec shape, std::optional<ui::Color> customLightColor = std::nullopt,
                      std::optional<ui::Color> customDarkColor = std::nullopt);
  // The outline of `shape` drawn inside its bounds, `width` points wide.
  static ui::Node strokeInside(ui::ShapeSpec shape, const ui::Color& color, double width);
};

}  // namespace zorb::appui
