// A picture file's size in pixels, read from its header: the program's
// picture tests check hundreds of large pictures, which decoding would make
// slow.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>

#include "platform/image/bounded_image_decoder.h"

namespace zorb::tools::testing {

// None when the file is missing or its header is not one of a PNG, JPEG or
// WebP picture.
inline std::optional<image::PixelSize> readPictureSize(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::array<char, 64> head{};
  in.read(head.data(), head.size());
  const auto bytes = reinterpret_cast<const std::uint8_t*>(head.data());
  return image::BoundedImageDecoder::readPixelSize({bytes, static_cast<std::size_t>(in.gcount())});
}

}  // namespace zorb::tools::testing
