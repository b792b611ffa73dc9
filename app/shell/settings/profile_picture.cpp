#include "app/shell/settings/profile_picture.h"

#include <cmath>
#include <span>

#include "platform/image/bounded_image_decoder.h"
#include "platform/ui/core/image_codec.h"
#include "platform/ui/drawing/cairo_context.h"

namespace zorb::shell::settings {

Result<std::string> profilePicturePng(std::string_view photo) {
  const image::BoundedImageDecoder decoder(
      {.maxDimension = 8192, .policy = image::OversizePolicy::refuse, .maxDecodedPixels = std::int64_t{1} << 26});
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(photo.data());
  Result<ui::Image> decoded = decoder.decode(std::span<const std::uint8_t>(bytes, photo.size()));
  if (!decoded) return decoded.error();
  const ui::PixelBuffer* source = decoded->pixels();
  if (!source || source->isEmpty()) return Error("image", "No data in image");
  const int height =
      static_cast<int>(std::ceil(static_cast<double>(kProfilePictureWidth) * source->height / source->width - 1e-9));
  ui::CairoContext canvas(kProfilePictureWidth, height, 1, nullptr, {}, /*opaque=*/true);
  canvas.drawImage(*decoded, ui::Rect{0, 0, static_cast<double>(kProfilePictureWidth), static_cast<double>(height)},
                   ui::Color::black());
  Result<std::vector<std::uint8_t>> png = ui::encodePng(canvas.pixels());
  if (!png || png->empty()) return Error("image", "No data in image");
  return std::string(png->begin(), png->end());
}

}  // namespace zorb::shell::settings
