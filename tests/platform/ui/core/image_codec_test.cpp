/*
 * Small generated pictures are encoded, decoded again and compared, exactly for the lossless
 * formats and within a tolerance for JPEG. The helpers build the pictures, and one splices an EXIF
 * block into finished JPEG bytes to test orientation. Encoders and decoders return results that
 * hold either a value or an error, so most tests assert `ok()` before they look at the value. Bad
 * bytes must come back as an error with the image domain, a code and a message. File reading and
 * writing runs in a temporary directory named after the process.
 */
#include "platform/ui/core/image_codec.h"

#include <gtest/gtest.h>
#include <webp/encode.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace zorb::ui {
namespace {

// 3×2 pixels: opaque red, green, blue / half-transparent white, black, grey.
PixelBuffer sample() {
  // All six pixels differ, so swapped rows, columns or channels show up in a comparison. No pixel
  // has alpha 0, which matters for the WebP test.
  PixelBuffer px(3, 2);
  px.set(0, 0, {255, 0, 0, 255});
  px.set(1, 0, {0, 255, 0, 255});
  px.set(2, 0, {0, 0, 255, 255});
  px.set(0, 1, {255, 255, 255, 128});
  px.set(1, 1, {0, 0, 0, 255});
  px.set(2, 1, {128, 128, 128, 255});
  return px;
}

// A flat colour survives lossy coding nearly unchanged.
PixelBuffer flat(int w, int h, PixelBuffer::Pixel colour) {
  PixelBuffer px(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) px.set(x, y, colour);
  return px;
}

void expectPixelNear(PixelBuffer::Pixel a, PixelBuffer::Pixel b, int tolerance) {
  // Alpha is compared as well as the three colours.
  for (int c = 0; c < 4; ++c) EXPECT_NEAR(a[c], b[c], tolerance) << "channel " << c;
}

// A picture with flat areas, edges and noise, as a screen with a photo has.
PixelBuffer varied(int w, int h) {
  PixelBuffer px(w, h);
  std::uint32_t seed = 7;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // The unsigned arithmetic wraps around at 32 bits by definition, and the seed is fixed, so
      // the same noise comes out on each run.
      seed = seed * 1664525u + 1013904223u;
      // The top byte is taken because the low bits of such a generator repeat after short periods.
      const auto noise = static_cast<std::uint8_t>(seed >> 24);
      // Three vertical bands: flat, a gradient whose bytes wrap past 255, and noise. The noise
      // alpha has its lowest bit set, so it is at least 1 and no pixel is fully transparent.
      if (x < w / 3) px.set(x, y, {240, 240, 245, 255});
      else if (x < 2 * w / 3) px.set(x, y, {static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), 90, 200});
      else px.set(x, y, {noise, static_cast<std::uint8_t>(noise / 2), 30, static_cast<std::uint8_t>(noise | 1)});
    }
  }
  return px;
}

TEST(ImageCodecTest, PngRoundTripIsExactAtEitherCompression) {
  for (PngCompression compression : {PngCompression::small, PngCompression::fast}) {
    SCOPED_TRACE(compression == PngCompression::fast ? "fast" : "small");
    auto png = encodePng(sample(), compression);
    ASSERT_TRUE(png.ok()) << png.error().describe();
    EXPECT_EQ(sniffImageFormat(*png), ImageFormat::png);
    // The scale divides pixels into points and leaves the pixels alone: 3 × 2 pixels at scale 2
    // measure 1.5 × 1.
    auto image = decodeImage(*png, 2);
    ASSERT_TRUE(image.ok()) << image.error().describe();
    EXPECT_EQ(*image->pixels(), sample());
    EXPECT_EQ(image->size(), (Size{1.5, 1}));
    EXPECT_EQ(image->scale(), 2);

    // At 601 × 403 the picture holds close to a megabyte of RGBA data, so the encoder has to deal
    // with far more than the six pixels above.
    const PixelBuffer big = varied(601, 403);
    auto bigPng = encodePng(big, compression);
    ASSERT_TRUE(bigPng.ok()) << bigPng.error().describe();
    auto back = decodePixels(*bigPng);
    ASSERT_TRUE(back.ok()) << back.error().describe();
    EXPECT_TRUE(*back == big);
  }
}

TEST(ImageCodecTest, JpegRoundTripKeepsColoursAndDropsAlpha) {
  auto jpeg = encodeJpeg(flat(16, 8, {200, 40, 90, 255}), 0.9);
  ASSERT_TRUE(jpeg.ok()) << jpeg.error().describe();
  EXPECT_EQ(sniffImageFormat(*jpeg), ImageFormat::jpeg);
  auto px = decodePixels(*jpeg);
  ASSERT_TRUE(px.ok()) << px.error().describe();
  EXPECT_EQ(px->width, 16);
  EXPECT_EQ(px->height, 8);
  // JPEG is lossy, so even a flat colour may shift by a few steps per channel. The alpha of 255
  // comes from the decoder, as JPEG stores none.
  expectPixelNear(px->at(5, 5), {200, 40, 90, 255}, 4);
  // Transparent pixels are composited over black.
  auto clear = decodePixels(*encodeJpeg(flat(8, 8, {255, 255, 255, 0}), 0.8));
  ASSERT_TRUE(clear.ok());
  // White with alpha 0 contributes nothing over black, so the result is opaque black and not the
  // white stored in the colour channels.
  expectPixelNear(clear->at(3, 3), {0, 0, 0, 255}, 2);
}

TEST(ImageCodecTest, DecodesWebpWrittenByLibwebp) {
  PixelBuffer src = sample();
  uint8_t* out = nullptr;
  // The stride is in bytes, four per pixel. Lossless WebP with default settings may change the
  // colour under fully transparent pixels; the sample has none, so an exact comparison holds.
  size_t size = WebPEncodeLosslessRGBA(src.rgba.data(), src.width, src.height, src.width * 4, &out);
  ASSERT_GT(size, 0u);
  std::vector<std::uint8_t> bytes(out, out + size);
  // The encoder allocated `out`, so it must be released with WebPFree, after the bytes have been
  // copied.
  WebPFree(out);
  auto px = decodePixels(bytes);
  ASSERT_TRUE(px.ok()) << px.error().describe();
  EXPECT_EQ(*px, src);
}

// A JPEG with an EXIF block recording `orientation` (big-endian TIFF, one entry).
std::vector<std::uint8_t> withExifOrientation(std::vector<std::uint8_t> jpeg, std::uint8_t orientation) {
  // The length field counts itself and the payload but not the marker: 34 = 2 + 6 for "Exif" and
  // its zeros + 26 of TIFF data. The whole segment is 36 bytes, a number the truncation test
  // relies on.
  const std::vector<std::uint8_t> app1 = {
      0xFF, 0xE1, 0, 34, 'E', 'x', 'i', 'f', 0, 0,                 // marker, length, "Exif"
      'M', 'M', 0, 42, 0, 0, 0, 8,                                 // TIFF header, IFD at 8
      0, 1,                                                        // one entry
      0x01, 0x12, 0, 3, 0, 0, 0, 1, 0, orientation, 0, 0,          // orientation, SHORT
      0, 0, 0, 0};                                                 // no next IFD
  // The first two bytes are the start-of-image marker, which has to stay in front. The vector was
  // passed by value, so the caller's JPEG is unchanged and can be used for the next orientation.
  jpeg.insert(jpeg.begin() + 2, app1.begin(), app1.end());
  return jpeg;
}

TEST(ImageCodecTest, JpegPhotosComeOutUprightByTheirExifOrientation) {
  // 32 × 16 in quadrants: red, green above blue, white.
  PixelBuffer src(32, 16);
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 32; ++x) {
      PixelBuffer::Pixel p = y < 8 ? (x < 16 ? PixelBuffer::Pixel{255, 0, 0, 255} : PixelBuffer::Pixel{0, 255, 0, 255})
                                   : (x < 16 ? PixelBuffer::Pixel{0, 0, 255, 255} : PixelBuffer::Pixel{255, 255, 255, 255});
      src.set(x, y, p);
    }
  }
  auto jpeg = encodeJpeg(src, 0.95);
  ASSERT_TRUE(jpeg.ok());
  static const struct {
    std::uint8_t orientation;
    int width, height;
    int r, g, b;  // the colour now at the top-left
  } cases[] = {
      {1, 32, 16, 255, 0, 0},    // as stored
      {3, 32, 16, 255, 255, 255},  // upside down
      {6, 16, 32, 0, 0, 255},    // stored turned left: turned right to stand up
      {8, 16, 32, 0, 255, 0},    // stored turned right
      {9, 32, 16, 255, 0, 0},    // out of range: as stored
  };
  for (const auto& c : cases) {
    auto px = decodePixels(withExifOrientation(*jpeg, c.orientation));
    ASSERT_TRUE(px.ok()) << px.error().describe();
    EXPECT_EQ(px->width, c.width) << int(c.orientation);
    EXPECT_EQ(px->height, c.height);
    // The quadrants are 16 × 8, or 8 × 16 once turned, so (3, 3) lies inside the top-left one in
    // either shape. The wide tolerance allows for colour bleeding from the sharp edges nearby.
    auto p = px->at(3, 3);
    EXPECT_NEAR(p[0], c.r, 40) << int(c.orientation);
    EXPECT_NEAR(p[1], c.g, 40);
    EXPECT_NEAR(p[2], c.b, 40);
  }
  // A truncated EXIF block is ignored, not an error.
  auto cut = withExifOrientation(*jpeg, 6);
  // Length 12 is 2 + 6 + 4, which leaves four TIFF bytes. With the marker the segment takes 14
  // bytes, so the erase below drops the other 22 and the next segment follows directly.
  cut[5] = 12;  // the segment now ends inside the TIFF header
  cut.erase(cut.begin() + 2 + 14, cut.begin() + 2 + 36);
  auto px = decodePixels(cut);
  ASSERT_TRUE(px.ok()) << px.error().describe();
  // Orientation 6 would have given a width of 16, so 32 shows that it was not applied.
  EXPECT_EQ(px->width, 32);
}

TEST(ImageCodecTest, BadInputGivesClearErrors) {
  auto png = *encodePng(sample());
  auto jpeg = *encodeJpeg(flat(16, 16, {1, 2, 3, 255}), 0.5);
  // The rows separate two failures: bytes of no known format, and bytes that start like a known
  // format but cannot be decoded.
  static const struct {
    const char* name;
    std::vector<std::uint8_t> bytes;
    ImageErrorCode code;
  } cases[] = {
      {"empty", {}, ImageErrorCode::unsupportedFormat},
      {"text", {'h', 'e', 'l', 'l', 'o'}, ImageErrorCode::unsupportedFormat},
      {"png signature only", {png.begin(), png.begin() + 8}, ImageErrorCode::corruptData},
      {"truncated png", {png.begin(), png.begin() + png.size() / 2}, ImageErrorCode::corruptData},
      {"truncated jpeg", {jpeg.begin(), jpeg.begin() + 20}, ImageErrorCode::corruptData},
      {"webp header only",
       {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'E', 'B', 'P', 'V', 'P', '8', ' '},
       ImageErrorCode::corruptData},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto result = decodeImage(c.bytes);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().domain(), kImageErrorDomain);
    EXPECT_EQ(result.error().code(), static_cast<int>(c.code));
    EXPECT_FALSE(result.error().message().empty());
  }
  // A default-constructed buffer has no picture to encode and gives an error.
  EXPECT_FALSE(encodePng(PixelBuffer{}).ok());
}

TEST(ImageCodecTest, FilesAreWrittenAndReadBack) {
  // The process id keeps test processes that run at the same time out of each other's files.
  auto dir = std::filesystem::temp_directory_path() /
             ("image_codec_test_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  auto path = dir / "sample.png";
  ASSERT_TRUE(writePngFile(sample(), path).ok());
  auto image = readImageFile(path, 3);
  ASSERT_TRUE(image.ok()) << image.error().describe();
  EXPECT_EQ(image->name(), "sample.png");
  EXPECT_EQ(*image->pixels(), sample());
  auto missing = readImageFile(dir / "missing.png");
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().code(), static_cast<int>(ImageErrorCode::io));
  // The parent directories do not exist, and the write reports an error instead of creating them.
  EXPECT_FALSE(writePngFile(sample(), dir / "no" / "such" / "dir.png").ok());
  std::filesystem::remove_all(dir);
}

TEST(ImageTest, NamedAndSymbolImagesHaveSizesAndTemplateRules) {
  Image asset = Image::named("zorb-checkmark", {24, 20});
  EXPECT_FALSE(asset.hasPixels());
  EXPECT_FALSE(asset.isTemplate());
  // An explicit rendering mode overrides the default in both directions: named images are not
  // templates by default, symbols are.
  EXPECT_TRUE(asset.withRenderingMode(ImageRenderingMode::alwaysTemplate).isTemplate());
  Image symbol = Image::systemNamed("exclamationmark.triangle", 20);
  EXPECT_EQ(symbol.size(), (Size{20, 20}));
  EXPECT_TRUE(symbol.isTemplate());
  EXPECT_FALSE(symbol.withRenderingMode(ImageRenderingMode::alwaysOriginal).isTemplate());
}

}  // namespace
}  // namespace zorb::ui
