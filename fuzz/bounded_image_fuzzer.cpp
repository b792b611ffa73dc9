// The decoder of every downloaded or inline picture: any bytes decode to an
// image within the limits, its pixels whole, or fail with an error, under
// either oversize policy.
#include "fuzz/fuzz_check.h"
#include "platform/image/bounded_image_decoder.h"

namespace zorb::image {
namespace {

void decodePicture(std::span<const std::uint8_t> bytes) {
  for (const OversizePolicy policy : {OversizePolicy::downscale, OversizePolicy::refuse}) {
    const BoundedImageDecoder decoder({.maxDimension = 512, .policy = policy, .maxDecodedPixels = 1 << 20});
    Result<ui::Image> image = decoder.decode(bytes, 2);
    if (!image) continue;
    const ui::PixelBuffer* pixels = image->pixels();
    ZORB_FUZZ_CHECK(pixels && pixels->width > 0 && pixels->height > 0);
    ZORB_FUZZ_CHECK(pixels->width <= 512 && pixels->height <= 512);
    ZORB_FUZZ_CHECK(static_cast<std::size_t>(pixels->width) * static_cast<std::size_t>(pixels->height) * 4 ==
                    pixels->rgba.size());
  }
  (void)BoundedImageDecoder::readPixelSize(bytes);
}

}  // namespace
}  // namespace zorb::image

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zorb::image::decodePicture({data, size});
  return 0;
}
