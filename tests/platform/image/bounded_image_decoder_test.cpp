#include "platform/image/bounded_image_decoder.h"

#include <gtest/gtest.h>

#include "platform/image/image_load_error.h"
#include "platform/ui/core/image_codec.h"

namespace zorb::image {
namespace {

using Bytes = std::vector<std::uint8_t>;

ui::PixelBuffer filled(int w, int h, ui::PixelBuffer::Pixel px) {
  ui::PixelBuffer out(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) out.set(x, y, px);
  return out;
}

Bytes png(const ui::PixelBuffer& pixels) { return ui::encodePng(pixels).value(); }

// A PNG signature and header chunk stating `w` × `h`, followed by no pixels.
Bytes pngHeaderOnly(std::uint32_t w, std::uint32_t h) {
  Bytes b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
  for (std::uint32_t v : {w, h})
    for (int shift = 24; shift >= 0; shift -= 8) b.push_back(static_cast<std::uint8_t>(v >> shift));
  b.insert(b.end(), {8, 6, 0, 0, 0, 0, 0, 0, 0});
  return b;
}

Bytes webp(const char* chunk, Bytes payload) {
  Bytes b = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'E', 'B', 'P'};
  b.insert(b.end(), chunk, chunk + 4);
  b.insert(b.end(), {0, 0, 0, 0});
  b.insert(b.end(), payload.begin(), payload.end());
  b.resize(40, 0);
  return b;
}

TEST(BoundedImageDecoderTest, ReadsThePixelSizeFromEachFormatsHeader) {
  const Bytes jpeg = ui::encodeJpeg(filled(40, 24, {10, 20, 30, 255}), 0.8).value();
  const Bytes cutJpeg(jpeg.begin(), jpeg.begin() + 6);
  static const struct {
    const char* name;
    Bytes bytes;
    std::optional<PixelSize> size;
  } cases[] = {
      {"png", png(filled(7, 3, {0, 0, 0, 255})), PixelSize{7, 3}},
      {"png header only", pngHeaderOnly(100000, 50000), PixelSize{100000, 50000}},
      {"jpeg", jpeg, PixelSize{40, 24}},
      // VP8X: 24-bit width-1 and height-1 after 4 bytes of flags.
      {"webp extended", webp("VP8X", {0, 0, 0, 0, 0x3F, 0x1F, 0, 0x0F, 0, 0}), PixelSize{8000, 16}},
      // VP8L: signature, then 14 bits each of width-1 and height-1.
      {"webp lossless", webp("VP8L", {0x2F, 99, 0xC0, 0x00, 0x00}), PixelSize{100, 4}},
      // VP8: frame tag, start code, 14-bit width and height.
      {"webp lossy", webp("VP8 ", {0, 0, 0, 0x9D, 0x01, 0x2A, 0x20, 0x03, 0x58, 0x02}), PixelSize{800, 600}},
      {"cut jpeg", cutJpeg, std::nullopt},
      {"not a picture", Bytes{'h', 'e', 'l', 'l', 'o'}, std::nullopt},
      {"nothing", Bytes{}, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(BoundedImageDecoder::readPixelSize(c.bytes), c.size) << c.name;
}

TEST(BoundedImageDecoderTest, OversizePicturesAreDownscaledOrRefusedAsConfigured) {
  const Bytes wide = png(filled(64, 16, {200, 100, 50, 255}));
  static const struct {
    const char* name;
    PixelLimits limits;
    std::optional<PixelSize> size;  // empty: refused as too large
  } cases[] = {
      {"fits", {.maxDimension = 64}, PixelSize{64, 16}},
      {"downscaled, aspect kept", {.maxDimension = 16}, PixelSize{16, 4}},
      {"refused", {.maxDimension = 16, .policy = OversizePolicy::refuse}, std::nullopt},
      {"too many pixels even to downscale", {.maxDimension = 16, .maxDecodedPixels = 1000}, std::nullopt},
  };
  for (const auto& c : cases) {
    auto image = BoundedImageDecoder(c.limits).decode(wide, 2);
    if (!c.size) {
      ASSERT_FALSE(image.ok()) << c.name;
      EXPECT_TRUE(isImageLoadError(image.error(), ImageLoadErrorCode::tooLarge)) << c.name;
      continue;
    }
    ASSERT_TRUE(image.ok()) << c.name << ": " << image.error().describe();
    EXPECT_EQ((PixelSize{image->pixels()->width, image->pixels()->height}), *c.size) << c.name;
    EXPECT_EQ(image->scale(), 2) << c.name;
    EXPECT_EQ(image->pixels()->at(0, 0), (ui::PixelBuffer::Pixel{200, 100, 50, 255})) << c.name;
  }
}

TEST(BoundedImageDecoderTest, AHugeStatedSizeIsRefusedBeforeDecoding) {
  // Only a header: decoding would fail as corrupt, so "too large" shows the
  // header was enough.
  auto image = BoundedImageDecoder().decode(pngHeaderOnly(100000, 100000));
  ASSERT_FALSE(image.ok());
  EXPECT_TRUE(isImageLoadError(image.error(), ImageLoadErrorCode::tooLarge)) << image.error().describe();
}

TEST(BoundedImageDecoderTest, BytesThatAreNoPictureFailWithTheCodecsError) {
  for (const Bytes& bytes : {Bytes{'<', 'h', 't', 'm', 'l', '>'}, Bytes(pngHeaderOnly(4, 4))}) {
    auto image = BoundedImageDecoder().decode(bytes);
    ASSERT_FALSE(image.ok());
    EXPECT_EQ(image.error().domain(), ui::kImageErrorDomain);
  }
}

TEST(BoundedImageDecoderTest, DownscalingAveragesTheCoveredPixelsWeightedByAlpha) {
  // Left half: red, right half: blue over a transparent green that must not
  // tint it.
  ui::PixelBuffer in(4, 2);
  for (int y = 0; y < 2; ++y) {
    in.set(0, y, {255, 0, 0, 255});
    in.set(1, y, {255, 0, 0, 255});
    in.set(2, y, {0, 0, 255, 255});
    in.set(3, y, {0, 255, 0, 0});
  }
  auto out = BoundedImageDecoder::downscaled(in, 2);
  ASSERT_EQ(out.width, 2);
  ASSERT_EQ(out.height, 1);
  EXPECT_EQ(out.at(0, 0), (ui::PixelBuffer::Pixel{255, 0, 0, 255}));
  EXPECT_EQ(out.at(1, 0), (ui::PixelBuffer::Pixel{0, 0, 255, 128}));
  // A sliver never shrinks to nothing.
  auto sliver = BoundedImageDecoder::downscaled(filled(1000, 1, {1, 2, 3, 255}), 10);
  EXPECT_EQ(sliver.width, 10);
  EXPECT_EQ(sliver.height, 1);
  // A picture that fits, handed over, comes back as the same pixels: no
  // second copy of a decoded picture is made on its way to an image.
  ui::PixelBuffer fits = filled(64, 32, {1, 2, 3, 255});
  const std::uint8_t* pixels = fits.rgba.data();
  const ui::PixelBuffer same = BoundedImageDecoder::downscaled(std::move(fits), 64);
  EXPECT_EQ(same.rgba.data(), pixels);
  EXPECT_EQ(same.width, 64);
}

}  // namespace
}  // namespace zorb::image
