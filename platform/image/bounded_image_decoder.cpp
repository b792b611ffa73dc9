/*
 * Reads a picture's stated size straight from its header bytes, then decodes and shrinks it within
 * the limits. decode first asks readPixelSize, which picks a parser by the sniffed format; a
 * parser that can't find the size gives nothing, and that alone doesn't fail the decode. The same
 * check then runs on the real pixels, and downscaled averages blocks of them where a side is too
 * long. The byte readers do no bounds checks, so each parser tests the length before it reads.
 */
#include "platform/image/bounded_image_decoder.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "platform/image/image_load_error.h"
#include "platform/ui/core/image_codec.h"

namespace zorb::image {

namespace {

// The caller must have checked that four bytes follow `at`. Each byte is widened before its shift,
// since a byte of 0x80 or more moved up 24 places would not fit a signed int. The bytes 00 00 04
// 00 give 1024.
std::uint32_t bigEndian32(std::span<const std::uint8_t> b, std::size_t at) {
  return (std::uint32_t{b[at]} << 24) | (std::uint32_t{b[at + 1]} << 16) | (std::uint32_t{b[at + 2]} << 8) |
         b[at + 3];
}
std::uint32_t bigEndian16(std::span<const std::uint8_t> b, std::size_t at) {
  return (std::uint32_t{b[at]} << 8) | b[at + 1];
}
// Goes from the last byte to the first, so the last one ends up highest: 7F 07 00 gives 0x77F,
// 1919. A `count` above 4 would push bytes out of the result.
std::uint32_t littleEndian(std::span<const std::uint8_t> b, std::size_t at, int count) {
  std::uint32_t value = 0;
  for (int i = count - 1; i >= 0; --i) value = (value << 8) | b[at + static_cast<std::size_t>(i)];
  return value;
}

std::optional<PixelSize> pngSize(std::span<const std::uint8_t> b) {
  // Signature, then the IHDR chunk: length, "IHDR", width, height.
  if (b.size() < 24 || b[12] != 'I' || b[13] != 'H' || b[14] != 'D' || b[15] != 'R') return std::nullopt;
  const auto w = bigEndian32(b, 16), h = bigEndian32(b, 20);
  // A larger value would turn negative in the int fields of PixelSize and slip under the limits.
  if (w > 0x7fffffff || h > 0x7fffffff) return std::nullopt;
  return PixelSize{static_cast<int>(w), static_cast<int>(h)};
}

std::optional<PixelSize> jpegSize(std::span<const std::uint8_t> b) {
  std::size_t at = 2;  // after SOI
  // `at` stands on the 0xFF of a marker. Four bytes are needed for the marker and the length after
  // it, and each turn moves `at` forward, so the walk ends.
  while (at + 4 <= b.size()) {
    if (b[at] != 0xFF) return std::nullopt;
    const std::uint8_t marker = b[at + 1];
    if (marker == 0xFF) {  // fill byte
      // Moves one byte only: the second 0xFF may itself begin the marker.
      ++at;
      continue;
    }
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {  // no length
      at += 2;
      continue;
    }
    const std::size_t length = bigEndian16(b, at + 2);
    // The length counts its own two bytes but not the marker's two, so less than 2 is malformed,
    // and the next marker is 2 + length further on.
    if (length < 2) return std::nullopt;
    const bool startOfFrame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (startOfFrame) {
      if (at + 9 > b.size()) return std::nullopt;
      // Height is stored before width: 04 38 07 80 from at + 5 is 1080 high and 1920 wide.
      return PixelSize{static_cast<int>(bigEndian16(b, at + 7)), static_cast<int>(bigEndian16(b, at + 5))};
    }
    at += 2 + length;
  }
  return std::nullopt;
}

std::optional<PixelSize> webpSize(std::span<const std::uint8_t> b) {
  // 30 bytes cover the furthest read of all three layouts, so the branches need no checks of their
  // own.
  if (b.size() < 30) return std::nullopt;
  const std::string chunk(b.begin() + 12, b.begin() + 16);
  if (chunk == "VP8X") {
    // Stored as size minus one in three bytes each, so 1919 means 1920.
    return PixelSize{static_cast<int>(littleEndian(b, 24, 3)) + 1, static_cast<int>(littleEndian(b, 27, 3)) + 1};
  }
  if (chunk == "VP8L") {
    if (b[20] != 0x2F) return std::nullopt;
    const auto bits = littleEndian(b, 21, 4);
    // Two 14-bit fields packed side by side, width in the low bits, each again one less than the
    // size.
    return PixelSize{static_cast<int>(bits & 0x3FFF) + 1, static_cast<int>((bits >> 14) & 0x3FFF) + 1};
  }
  if (chunk == "VP8 ") {
    if (b[23] != 0x9D || b[24] != 0x01 || b[25] != 0x2A) return std::nullopt;
    // Only the low 14 bits are the size here, and it is stored as it is, with nothing to add.
    return PixelSize{static_cast<int>(littleEndian(b, 26, 2) & 0x3FFF),
                     static_cast<int>(littleEndian(b, 28, 2) & 0x3FFF)};
  }
  return std::nullopt;
}

std::string describe(PixelSize size) { return std::to_string(size.width) + "x" + std::to_string(size.height); }

}  // namespace

std::optional<PixelSize> BoundedImageDecoder::readPixelSize(std::span<const std::uint8_t> bytes) {
  switch (ui::sniffImageFormat(bytes)) {
    case ui::ImageFormat::png: return pngSize(bytes);
    case ui::ImageFormat::jpeg: return jpegSize(bytes);
    case ui::ImageFormat::webp: return webpSize(bytes);
    case ui::ImageFormat::unknown: return std::nullopt;
  }
  return std::nullopt;
}

ui::PixelBuffer BoundedImageDecoder::downscaled(ui::PixelBuffer in, int maxDimension) {
  const int longer = std::max(in.width, in.height);
  if (in.isEmpty() || maxDimension <= 0 || longer <= maxDimension) return in;
  // One factor for both sides keeps the shape: 4000x3000 at a limit of 2048 gives 0.512, so
  // 2048x1536. The clamp keeps a thin picture from vanishing: 10000x1 would round to a height of 0
  // and becomes 1.
  const double factor = static_cast<double>(maxDimension) / longer;
  const int w = std::clamp(static_cast<int>(std::lround(in.width * factor)), 1, maxDimension);
  const int h = std::clamp(static_cast<int>(std::lround(in.height * factor)), 1, maxDimension);
  ui::PixelBuffer out(w, h);
  for (int y = 0; y < h; ++y) {
    // Target row y covers source rows y0 up to but not including y1. With 5 rows shrunk to 2, the
    // ranges are 0 to 2 and 2 to 5, without gap or overlap. The products are 64-bit because row
    // times height can pass the range of int.
    const int y0 = static_cast<int>(static_cast<std::int64_t>(y) * in.height / h);
    const int y1 = std::max(y0 + 1, static_cast<int>(static_cast<std::int64_t>(y + 1) * in.height / h));
    for (int x = 0; x < w; ++x) {
      const int x0 = static_cast<int>(static_cast<std::int64_t>(x) * in.width / w);
      const int x1 = std::max(x0 + 1, static_cast<int>(static_cast<std::int64_t>(x + 1) * in.width / w));
      // Colours weighted by alpha, so transparent pixels lend no colour.
      std::uint64_t r = 0, g = 0, b = 0, a = 0, count = 0;
      for (int sy = y0; sy < y1; ++sy) {
        const std::uint8_t* p = &in.rgba[(static_cast<std::size_t>(sy) * in.width + x0) * 4];
        for (int sx = x0; sx < x1; ++sx, p += 4) {
          r += std::uint64_t{p[0]} * p[3];
          g += std::uint64_t{p[1]} * p[3];
          b += std::uint64_t{p[2]} * p[3];
          a += p[3];
          ++count;
        }
      }
      // Also keeps the divisions below from dividing by zero.
      if (a == 0) continue;  // fully transparent stays 0,0,0,0
      // Adding half the divisor rounds to nearest. One opaque red and one clear pixel give red 255
      // at alpha 128, not a darker red.
      out.set(x, y,
              {static_cast<std::uint8_t>((r + a / 2) / a), static_cast<std::uint8_t>((g + a / 2) / a),
               static_cast<std::uint8_t>((b + a / 2) / a), static_cast<std::uint8_t>((a + count / 2) / count)});
    }
  }
  return out;
}

Result<ui::Image> BoundedImageDecoder::decode(std::span<const std::uint8_t> bytes, double scale) const {
  // Only a count above the limit is refused: by default 8192x8192, exactly 2^26 pixels, still
  // passes. A side that is too long passes under the downscale policy, as downscaled deals with it
  // later.
  auto checkSize = [this](PixelSize size) -> Result<void> {
    const auto total = static_cast<std::int64_t>(size.width) * size.height;
    if (total > limits_.maxDecodedPixels) {
      return imageLoadError(ImageLoadErrorCode::tooLarge, "picture of " + describe(size) + " pixels is too large to decode");
    }
    if (limits_.policy == OversizePolicy::refuse && std::max(size.width, size.height) > limits_.maxDimension) {
      return imageLoadError(ImageLoadErrorCode::tooLarge, "picture of " + describe(size) + " pixels is over " +
                                                              std::to_string(limits_.maxDimension) + " on a side");
    }
    return {};
  };
  if (auto stated = readPixelSize(bytes)) {
    if (auto fits = checkSize(*stated); !fits) return fits.error();
  }
  auto pixels = ui::decodePixels(bytes);
  if (!pixels) return pixels.error();
  // Headers may lie or be unreadable: the decoded size decides.
  if (auto fits = checkSize({pixels->width, pixels->height}); !fits) return fits.error();
  // A picture that fits is handed on as decoded: a copy of it doubled
  // each decode's peak for a moment.
  return ui::Image::fromPixels(downscaled(std::move(*pixels), limits_.maxDimension), scale);
}

}  // namespace zorb::image
