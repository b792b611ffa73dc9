// The backgrounds of the image tab's input bar:
//  - SpeakButtonBackground: the speak button's look while the microphone is
//    on: a warm mesh (or, on systems before 18, a blue leading-to-trailing
//    gradient) under a white glow from the bottom edge, in a capsule with a
//    red shadow and a thin white border, growing with the microphone level
//    up to 115 %.
//  - AnimatedColorsMeshGradientView: its 3 by 3 mesh; the vertices jitter
//    with the level and the hues drift with time.
//  - LumoraBackgroundView: the blurred, unevenly rounded background of the
//    transcript bubbles; its small corner is on the bubble's own side.
//
// The mesh arithmetic is exposed for tests: vertex positions in 32-bit
// floats (so between level changes they hold still for 128-second steps of
// the date), hues drifting by at most 0.03 with wrap-around.
//
// Declarative nodes; built on the main loop. The level arrives from the
// engine's `currentAmplitude`.
//
//   Node fill = SpeakButtonBackground(engine);
//   Node bubble = text.background(LumoraBackgroundView(true));
#pragma once

#include <array>
#include <memory>
#include <utility>

#include "app/imagegen/input/image_input_engine.h"
#include "platform/ui/canvas/mesh_gradient.h"
#include "platform/ui/core/color.h"
#include "platform/ui/declarative/node.h"

namespace zorb::imagegen {

using MeshPoint = std::pair<float, float>;

// sRGB, opaque, row by row from the top left.
const std::array<ui::Color, 9>& meshBaseColors();
const std::array<MeshPoint, 9>& meshBasePoints();

// Seconds since 1 January 1970.
std::array<MeshPoint, 9> animatedPoints(double date, double amplitude);
std::array<ui::Color, 9> animatedColors(double date);
// The mesh at `date` for `amplitude`, over its red background.
ui::MeshGradient speakMesh(double date, double amplitude);

// Hue, saturation, brightness, alpha; all 0...1.
struct HSBColor {
  double hue = 0, saturation = 0, brightness = 0, alpha = 1;
};
HSBColor toHSB(const ui::Color& color);
ui::Color fromHSB(const HSBColor& hsb);

// What the level does to the speak button's background.
struct LevelEffects {
  double glowOpacity = 0;
  double shadowOpacity = 0;
  double scale = 1;
};
LevelEffects levelEffects(double amplitude);

// Corner radii of a transcript bubble.
struct BubbleCorners {
  double topLeft = 18, topRight = 18, bottomRight = 18, bottomLeft = 18;
  bool operator==(const BubbleCorners&) const = default;
};
BubbleCorners bubbleCorners(bool isTrailing);
ui::ShapeSpec bubbleShape(bool isTrailing);

// `epochAtTimelineZero`: the date of the window timeline's second 0.
ui::Node AnimatedColorsMeshGradientView(double amplitude, double epochAtTimelineZero);
ui::Node SpeakButtonBackground(std::shared_ptr<ImageInputEngine> engine, double epochAtTimelineZero);
ui::Node LumoraBackgroundView(bool isTrailing);

}  // namespace zorb::imagegen
