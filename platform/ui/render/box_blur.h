// gaussianBlur: blurs an RGBA bitmap in place, approximating a gaussian of
// standard deviation `sigma` pixels with three box blurs in each direction
// (on premultiplied colour, so transparent pixels do not darken edges).
// Pixels beyond the edges count as transparent. A wide blur keeps no fine
// detail, so from a sigma of 10 it is worked out on blocks of pixels and
// read back between them, which costs a fraction as much.
//
// Any thread; the buffer is the caller's.
//
//   gaussianBlur(pixels, 25);  // a 50-pixel blur radius
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/ui/core/pixel_buffer.h"

namespace zorb::ui {

void gaussianBlur(PixelBuffer& pixels, double sigma);

// How many pixels gaussianBlur has blurred on this thread: what a frame
// works out afresh, for checks that a frame drawn from kept bitmaps blurs
// nothing again.
std::uint64_t gaussianBlurredPixels();

}  // namespace zorb::ui
