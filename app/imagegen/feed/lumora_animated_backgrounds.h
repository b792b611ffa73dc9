// The two decorative layers of the camera-roll strip's photo-grid gate:
// LumoraAnimatedBackground, black inside a 32-point continuous rounded
// rectangle, behind the card; and LumoraAnimatedForeground over it: a
// blue-to-clear gradient at 0.3 and a glow of three blurred shapes centred
// on the bottom-leading corner (purple circle), the bottom middle (blue
// ellipse) and the bottom-trailing corner (green circle), flattened into
// one drawing whose hue turns a full circle every 5 seconds from half a
// second after the layer first appears, at opacity 0.2, all clipped to the
// same rounded rectangle. The glow is laid out in the band along the
// bottom edge that its shapes light, clear above, and turns on the card's
// beat (DemoWallBeat, 30 a second; a beat of its own when none is given),
// so that its frames draw that band again and not the whole card, on the
// same frames as the wall's tiles.
// A foreground told not to move holds its hue and asks for no frames (the
// app is off the screen); told to move again it goes on turning.
//
// Declarative nodes; main loop. Both fill the view they decorate.
//
//   card.background(LumoraAnimatedBackground()).overlay(LumoraAnimatedForeground());
#pragma once

#include <memory>

#include "app/imagegen/feed/demo_wall_beat.h"
#include "platform/ui/declarative/node.h"

namespace zorb::imagegen {

inline constexpr double kLumoraGlowCornerRadius = 32;
inline constexpr double kLumoraGlowStartDelay = 0.5;
inline constexpr double kLumoraGlowHuePeriod = 5;

// The glow's hue rotation in radians `secondsSinceAppear` after the layer
// first appeared: 0 for the first half second, then 0 to 2π every 5 s.
double lumoraGlowHueRotation(double secondsSinceAppear);

ui::Node LumoraAnimatedBackground();
ui::Node LumoraAnimatedForeground(bool moving = true, std::shared_ptr<DemoWallBeat> beat = nullptr);

}  // namespace zorb::imagegen
