// The stand-in engine's picture: a 2D puppet drawn with cairo. The mouth
// follows the jaw and mouth weights, the head the sway and nod of the pose,
// the colours the appearance; effects, buff states, commands and backgrounds
// are drawn over it.
#pragma once

#include <cstdint>
#include <string>

#include <cairo.h>

namespace zorb::companion_engine {

struct PuppetLook {
  std::string name;
  std::uint32_t skin = 0xf2c7a5;
  std::uint32_t hair = 0x4a2c20;
  std::uint32_t outfit = 0x3b6fb6;
  std::uint32_t background = 0xdfe8f3;
  bool longHair = true;
  // Hair tint (HSV, intensity 0 keeps the hair colour).
  float hairH = 0, hairS = 0, hairV = 0, hairIntensity = 0;
};

struct PuppetPose {
  float jaw = 0;          // 0 closed … 1 wide open
  float mouthClose = 1;   // 1: lips pressed
  float funnel = 0;
  float sway = 0;         // root offset along the first axis, app units
  float nod = 0;          // head angle, radians
  double time = 0;        // seconds, for effects and blinking
  int effect = -1;
  double effectAge = 0;
  int buffState = 0;
  int command = -1;
  double commandAge = 0;
  int activeBackground = 0;
};

// Draws at the surface's full size; `dynamicBackground` may be null.
void drawPuppet(cairo_t* cr, int width, int height, const PuppetLook& look, const PuppetPose& pose,
                cairo_surface_t* dynamicBackground);

}  // namespace zorb::companion_engine
