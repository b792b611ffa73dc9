#include "app/ui/gallery_badge_pipeline.h"

#include <cmath>
#include <cstdint>
#include <span>
#include <string>

#include "platform/ui/core/image_codec.h"
#include "platform/ui/core/pixel_buffer.h"

namespace zorb::appui {

namespace {

using Pixel = ui::PixelBuffer::Pixel;

// A colour of the address, the same for every drawing of it.
Pixel colourOf(const std::string& address) {
  std::uint32_t h = 2166136261u;
  for (char c : address) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
  return {static_cast<std::uint8_t>(40 + h % 160), static_cast<std::uint8_t>(40 + (h >> 8) % 160),
          static_cast<std::uint8_t>(40 + (h >> 16) % 160), 255};
}

std::uint8_t lighter(std::uint8_t c) { return static_cast<std::uint8_t>(c + (255 - c) * 45 / 100); }

Result<std::vector<std::uint8_t>> badgePng(const std::string& address, int pixels, bool round) {
  const Pixel colour = colourOf(address);
  const Pixel band = {lighter(colour[0]), lighter(colour[1]), lighter(colour[2]), 255};
  // A banner is three times as wide as it is high.
  const bool banner = address.find("/banners/") != std::string::npos;
  const int width = banner ? pixels * 3 : pixels;
  ui::PixelBuffer buffer(width, pixels);
  const double c = pixels / 2.0;
  for (int y = 0; y < pixels; ++y) {
    for (int x = 0; x < width; ++x) {
      const double d = banner ? 0 : std::hypot(x + 0.5 - c, y + 0.5 - c) / c;
      if (round && d > 1) continue;
      const bool across = std::abs(y + 0.5 - c) < pixels * 0.12;
      buffer.set(x, y, (round && d > 0.8) || across ? band : colour);
    }
  }
  return ui::encodePng(buffer);
}

}  // namespace

ImagePipeline galleryBadgePipeline(int pixels, bool round) {
  return [pixels, round](const AuthenticatedRequest& request, ImagePipeline::Done done) {
    auto bytes = badgePng(request.url.absoluteString(), pixels, round);
    if (!bytes.ok()) return done(bytes.error());
    done(ui::decodeImage(std::span<const std::uint8_t>(bytes->data(), bytes->size()), 2));
  };
}

}  // namespace zorb::appui
