#include "platform/ui/render/turned_bitmap.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace zorb::ui {
namespace {

// A small bitmap with opaque, translucent and clear pixels of many colours.
Image sample(std::uint8_t seed) {
  PixelBuffer px(23, 9);
  for (int y = 0; y < px.height; ++y) {
    for (int x = 0; x < px.width; ++x) {
      std::uint8_t* p = &px.rgba[(static_cast<std::size_t>(y) * px.width + x) * 4];
      p[0] = static_cast<std::uint8_t>(seed + 11 * x);
      p[1] = static_cast<std::uint8_t>(seed * 3 + 29 * y);
      p[2] = static_cast<std::uint8_t>(7 * x + 13 * y);
      p[3] = x % 5 == 0 ? 0 : x % 3 == 0 ? 255 : static_cast<std::uint8_t>(40 + 9 * x + y);
    }
  }
  return Image::fromPixels(std::move(px), 2);
}

// The frame with `image` drawn into it, translucent, scaled and off the
// pixel grid, as a turned group is drawn: through `turned`, or as the turned
// pixels made into an image of their own.
PixelBuffer frameWith(const Image& image, double radians, TurnedBitmap* turned) {
  CairoContext frame(40, 20, 2);
  frame.fillRect({0, 0, 40, 20}, Color(0.1, 0.2, 0.3));
  frame.save();
  frame.setAlpha(0.6);
  frame.translate(3.25, 1.5);
  frame.scale(1.5, 1.5);
  const Rect area{0, 0, 11.5, 4.5};
  if (turned) {
    turned->draw(image, radians, area, frame);
  } else {
    PixelBuffer pixels = *image.pixels();
    rotateHue(pixels, radians);
    frame.drawImage(Image::fromPixels(std::move(pixels), image.scale()), area, Color::black());
  }
  frame.restore();
  return frame.pixels();
}

TEST(TurnedBitmapTest, DrawsPixelForPixelWhatTheTurnedPixelsDrawnAsAnImageDraw) {
  // One kept bitmap drawn on frame after frame, its hue turning, then a new
  // picture of the same size, then one of another size: each frame is drawn
  // anew and equals the frame drawn without the kept surface.
  TurnedBitmap turned;
  const Image first = sample(5);
  const Image second = sample(90);
  PixelBuffer wide(31, 4);
  for (std::size_t i = 0; i < wide.rgba.size(); ++i) wide.rgba[i] = static_cast<std::uint8_t>(i * 37);
  const Image third = Image::fromPixels(std::move(wide), 1);
  static const struct {
    const Image* image;
    double radians;
  } frames[] = {{&first, 0.3}, {&first, 0.3}, {&first, 2.9}, {&first, 6.1}, {&second, 6.1}, {&second, 1.0}, {&third, 1.0},
                {&first, 4.4}};
  for (std::size_t i = 0; i < std::size(frames); ++i) {
    const auto& f = frames[i];
    EXPECT_EQ(frameWith(*f.image, f.radians, &turned).rgba, frameWith(*f.image, f.radians, nullptr).rgba) << "frame " << i;
  }
}

TEST(TurnedBitmapTest, AHalfTurnSwapsOppositeHuesAndKeepsAlpha) {
  PixelBuffer px(2, 1);
  px.rgba = {255, 0, 0, 255, 0, 0, 255, 128};
  rotateHue(px, 3.14159265358979);
  // Red turns towards cyan, blue towards yellow; alpha stays.
  EXPECT_LT(px.rgba[0], px.rgba[1]);
  EXPECT_LT(px.rgba[0], px.rgba[2]);
  EXPECT_GT(px.rgba[4], px.rgba[6]);
  EXPECT_EQ(px.rgba[3], 255);
  EXPECT_EQ(px.rgba[7], 128);
}

}  // namespace
}  // namespace zorb::ui
