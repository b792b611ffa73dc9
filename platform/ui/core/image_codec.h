// Image decoding (PNG, JPEG, WebP) and encoding (PNG, JPEG) on libpng,
// libjpeg and libwebp.
//
// Free functions; any thread (no shared state). Decoded pixels are 8-bit
// straight-alpha RGBA; JPEG photos come out upright, turned by their EXIF
// orientation. Failures are values in the "image" error domain with
// a code from ImageErrorCode; corrupt or truncated data never crashes.
//
//   Result<Image> image = decodeImage(bytes, /*scale=*/2);
//   Result<std::vector<std::uint8_t>> png = encodePng(image->pixels());
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

#include "platform/runtime/result.h"
#include "platform/ui/core/image.h"

namespace zorb::ui {

inline constexpr std::string_view kImageErrorDomain = "image";

enum class ImageErrorCode { unsupportedFormat = 1, corruptData = 2, io = 3, invalidArgument = 4 };

enum class ImageFormat { unknown, png, jpeg, webp };

// Recognises the format from the first bytes.
ImageFormat sniffImageFormat(std::span<const std::uint8_t> bytes);

Result<PixelBuffer> decodePixels(std::span<const std::uint8_t> bytes);
Result<Image> decodeImage(std::span<const std::uint8_t> bytes, double scale = 1);
Result<Image> readImageFile(const std::filesystem::path& path, double scale = 1);

// How hard the PNG writer compresses: `small` for images that leave the app
// (uploads, saves, shares), `fast` for pictures the app and its tools write
// to be looked at or read back (renders, snapshots): larger files, written
// several times faster, the same pixels.
enum class PngCompression { small, fast };

Result<std::vector<std::uint8_t>> encodePng(const PixelBuffer& pixels, PngCompression compression = PngCompression::small);
// `quality` 0..1, as the platform's JPEG data takes it; alpha is dropped
// (pixels are composited over black, like the platform).
Result<std::vector<std::uint8_t>> encodeJpeg(const PixelBuffer& pixels, double quality);
Result<void> writePngFile(const PixelBuffer& pixels, const std::filesystem::path& path,
                          PngCompression compression = PngCompression::small);

}  // namespace zorb::ui
