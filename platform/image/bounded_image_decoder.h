// BoundedImageDecoder: decodes downloaded bytes into an image without ever
// holding more pixels than its limits allow.
//
// The pixel size is read from the file's header first (PNG, JPEG, WebP), so
// a picture over the limits costs no decoding:
//  - wider or taller than `maxDimension`: downscaled to fit (aspect ratio
//    kept, area-averaged) with `OversizePolicy::downscale`, the default, or
//    refused with `ImageLoadErrorCode::tooLarge` with `OversizePolicy::refuse`;
//  - more than `maxDecodedPixels` in all: refused under either policy, since
//    even a downscaled picture is decoded in full first.
// Bytes that are no picture fail with the codec's "image" errors.
//
// A value; `decode` may run on any thread (it is meant for a background
// pool) and several at once.
//
//   BoundedImageDecoder decoder({.maxDimension = 2048});
//   Result<ui::Image> image = decoder.decode(bytes, /*scale=*/2);
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "platform/runtime/result.h"
#include "platform/ui/core/image.h"
#include "platform/ui/core/size.h"

namespace zorb::image {

enum class OversizePolicy { downscale, refuse };

struct PixelLimits {
  int maxDimension = 4096;
  OversizePolicy policy = OversizePolicy::downscale;
  std::int64_t maxDecodedPixels = std::int64_t{1} << 26;  // 64 M pixels, 256 MiB of RGBA
};

struct PixelSize {
  int width = 0;
  int height = 0;
  bool operator==(const PixelSize&) const = default;
};

class BoundedImageDecoder {
 public:
  explicit BoundedImageDecoder(PixelLimits limits = {}) : limits_(limits) {}

  const PixelLimits& limits() const { return limits_; }

  Result<ui::Image> decode(std::span<const std::uint8_t> bytes, double scale = 1) const;

  // The pixel size stated by a PNG, JPEG or WebP header, before any EXIF
  // turn; empty when the header is missing or cut short.
  static std::optional<PixelSize> readPixelSize(std::span<const std::uint8_t> bytes);

  // `pixels` shrunk to fit `maxDimension` on its longer side by averaging
  // the source pixels each target pixel covers; unchanged when it fits
  // (given as a temporary, the same pixels, not a copy of them).
  static ui::PixelBuffer downscaled(ui::PixelBuffer pixels, int maxDimension);

 private:
  PixelLimits limits_;
};

}  // namespace zorb::image
