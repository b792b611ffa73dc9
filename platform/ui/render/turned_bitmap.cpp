#include "platform/ui/render/turned_bitmap.h"

#include <cairo.h>

#include <cmath>
#include <cstdint>

namespace zorb::ui {

namespace {

// The hue-rotation colour matrix (luminance kept).
struct HueMatrix {
  double m[3][3];

  explicit HueMatrix(double radians) {
    const double c = std::cos(radians);
    const double s = std::sin(radians);
    const double rows[3][3] = {
        {0.213 + c * 0.787 - s * 0.213, 0.715 - c * 0.715 - s * 0.715, 0.072 - c * 0.072 + s * 0.928},
        {0.213 - c * 0.213 + s * 0.143, 0.715 + c * 0.285 + s * 0.140, 0.072 - c * 0.072 - s * 0.283},
        {0.213 - c * 0.213 - s * 0.787, 0.715 - c * 0.715 + s * 0.715, 0.072 + c * 0.928 + s * 0.072},
    };
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) m[i][j] = rows[i][j];
    }
  }

  // Channel `k` of the straight colour (r, g, b) turned, rounded half away
  // from zero and clamped to a byte.
  std::uint8_t turn(int k, double r, double g, double b) const {
    const double v = m[k][0] * r + m[k][1] * g + m[k][2] * b;
    return v <= 0 ? 0 : v >= 254.5 ? 255 : static_cast<std::uint8_t>(v + 0.5);
  }
};

}  // namespace

void rotateHue(PixelBuffer& pixels, double radians) {
  const HueMatrix hue(radians);
  for (std::size_t i = 0; i + 3 < pixels.rgba.size(); i += 4) {
    // A clear pixel (black, alpha 0) stays as it is.
    if (pixels.rgba[i + 3] == 0 && pixels.rgba[i] == 0 && pixels.rgba[i + 1] == 0 && pixels.rgba[i + 2] == 0) continue;
    const double r = pixels.rgba[i], g = pixels.rgba[i + 1], b = pixels.rgba[i + 2];
    for (int k = 0; k < 3; ++k) pixels.rgba[i + k] = hue.turn(k, r, g, b);
  }
}

void TurnedBitmap::draw(const Image& image, double radians, const Rect& area, CairoContext& ctx) {
  const PixelBuffer* px = image.pixels();
  if (!px || px->isEmpty()) return;
  const bool fits = surface_ && from_.pixels() && from_.pixels()->width == px->width &&
                    from_.pixels()->height == px->height;
  if (!fits) surface_ = std::make_unique<CairoContext>(px->width, px->height, 1);
  if (!fits || from_.pixels() != px || radians_ != radians) {
    // Turned and premultiplied in one pass, as the turned pixels drawn as
    // an image are: rounded as rotateHue rounds, premultiplied as a
    // surface is made from an image's pixels.
    const HueMatrix hue(radians);
    cairo_surface_t* target = cairo_get_target(surface_->native());
    cairo_surface_flush(target);
    unsigned char* data = cairo_image_surface_get_data(target);
    const int stride = cairo_image_surface_get_stride(target);
    const std::uint8_t* from = px->rgba.data();
    for (int y = 0; y < px->height; ++y) {
      auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::size_t>(y) * stride);
      for (int x = 0; x < px->width; ++x, from += 4) {
        const std::uint32_t a = from[3];
        if (a == 0) {
          row[x] = 0;
          continue;
        }
        const double r = from[0], g = from[1], b = from[2];
        const std::uint32_t tr = hue.turn(0, r, g, b), tg = hue.turn(1, r, g, b), tb = hue.turn(2, r, g, b);
        if (a == 255) {
          row[x] = 0xFF000000u | (tr << 16) | (tg << 8) | tb;
          continue;
        }
        row[x] = (a << 24) | (((tr * a + 127) / 255) << 16) | (((tg * a + 127) / 255) << 8) | ((tb * a + 127) / 255);
      }
    }
    cairo_surface_mark_dirty(target);
    from_ = image;
    radians_ = radians;
  }
  ctx.drawContents(*surface_, area);
}

}  // namespace zorb::ui
