// TurnedBitmap: a kept bitmap drawn with its hue turned (the hue-rotation
// colour matrix, luminance kept, on straight RGB; alpha stays), for an
// animated hue over a drawing that stays the same. The turned pixels are
// written straight into a drawing surface kept for the bitmap, in one pass
// that turns and premultiplies them, so that a hue turning on every frame
// makes no new pixel buffer, image or surface for each; a frame whose hue
// and bitmap are those of the frame before draws the surface as it is.
// What it draws is pixel for pixel what drawing the turned pixels as an
// image draws.
//
// One per kept bitmap (the renderer keeps it with the bitmap); the thread
// that draws.
//
//   TurnedBitmap turned;
//   turned.draw(kept, radians, area, frame);   // each frame
#pragma once

#include <memory>

#include "platform/ui/core/image.h"
#include "platform/ui/core/pixel_buffer.h"
#include "platform/ui/core/rect.h"
#include "platform/ui/drawing/cairo_context.h"

namespace zorb::ui {

// Turns the hue of straight-alpha `pixels` in place by `radians`.
void rotateHue(PixelBuffer& pixels, double radians);

class TurnedBitmap {
 public:
  // Draws `image` (straight-alpha pixels at its scale) turned by `radians`
  // into `area` of `ctx`, as ctx.drawImage draws an image.
  void draw(const Image& image, double radians, const Rect& area, CairoContext& ctx);

 private:
  std::unique_ptr<CairoContext> surface_;
  // What the surface holds: the pixels it was turned from (the image kept
  // with them) and by how much.
  Image from_;
  double radians_ = 0;
};

}  // namespace zorb::ui
