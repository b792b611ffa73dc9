// glassEffect: a glass surface in a chosen shape under any view. From
// system 26 it is the system's glass (regular, or identity while disabled or
// while a control menu is shown from the view); before it, the app's own: the
// content clipped to the shape on a blurred (or tinted) plate with a faint
// white rim and a soft shadow, which, when interactive (from 18), swells,
// brightens and stretches along the drag while a finger is down. In both the
// content fades out while a control menu is shown from a source around it.
//
// Declarative nodes; built and run on the main loop. The pressed state and
// the drag live with the modified view.
//
//   Node panel = glassEffect(menu, {.shape = GlassShape::roundedRectangle(24), .isInteractive = true});
#pragma once

#include <optional>

#include "platform/ui/core/size.h"
#include "platform/ui/declarative/node.h"

namespace zorb::appui {

struct GlassShape {
  enum class Kind { roundedRectangle, circle, capsule, rectangle };
  Kind kind = Kind::rectangle;
  double cornerRadius = 0;

  static GlassShape roundedRectangle(double radius) { return {Kind::roundedRectangle, radius}; }
  static GlassShape circle() { return {Kind::circle, 0}; }
  static GlassShape capsule() { return {Kind::capsule, 0}; }
  static GlassShape rectangle() { return {Kind::rectangle, 0}; }

  ui::ShapeSpec shape() const;
  bool operator==(const GlassShape&) const = default;
};

struct GlassOptions {
  bool isEnabled = true;
  std::optional<ui::Color> tint;
  GlassShape shape = GlassShape::rectangle();
  bool isInteractive = false;
};

// Whether the content sits on glass (written for the content).
const ui::EnvironmentKey<bool>& isGlassKey();

// How the app's own glass looks for a press and drag.
struct GlassPressLook {
  double contentOpacity = 1;
  double brightness = 0;
  double scaleX = 1, scaleY = 1;
  double zIndex = 0;
};
GlassPressLook glassPressLook(bool isPressed, ui::Size dragAmount);

ui::Node glassEffect(ui::Node content, GlassOptions options);

}  // namespace zorb::appui
