// Pictures for the hand-off: decoding shared bytes (PNG or JPEG) and the
// JPEG encoding an image travels in.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorb::share {

struct RgbaImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;  // width * height * 4
};

// None when the bytes are no PNG or JPEG picture, or a corrupt one.
std::optional<RgbaImage> decodeImage(std::string_view bytes);

// JPEG at `quality` (0 to 100); none for an empty picture or when the
// encoder fails.
std::optional<std::string> encodeJpeg(const RgbaImage& image, int quality);

}  // namespace zorb::share
