/*
 * Strips the known prefixes, filters what is left to the base64 alphabet, then decodes to bytes
 * and to a picture, giving up at the first decoder that fails.
 */
#include "app/cards/base64_image.h"

#include <cctype>
#include <iostream>
#include <string>

#include "platform/foundation/base64.h"
#include "platform/ui/core/image_codec.h"

namespace zorb::cards {

std::optional<ui::Image> imageFromBase64String(std::string_view text) {
  std::string rest(text);
  for (const std::string prefix : {"data:image/jpeg;base64,", "data:image/png;base64,"}) {
    // Each search resumes at the cut, where the following text has moved up, so back-to-back
    // prefixes all go.
    for (auto at = rest.find(prefix); at != std::string::npos; at = rest.find(prefix, at)) rest.erase(at, prefix.size());
  }
  std::string alphabet;
  alphabet.reserve(rest.size());
  // Must follow the prefix removal: the letters and slash of "data:image/png" belong to the
  // alphabet and would be decoded as picture data.
  for (char c : rest) {
    const auto u = static_cast<unsigned char>(c);
    if (std::isalnum(u) || c == '+' || c == '/' || c == '=') alphabet.push_back(c);
  }
  auto bytes = foundation::base64Decode(alphabet);
  if (!bytes) {
    std::cerr << "Failed to decode base64 string: " << text.size() << " " << text.substr(0, 100) << std::endl;
    return std::nullopt;
  }
  auto image = ui::decodeImage(std::span<const std::uint8_t>(bytes->data(), bytes->size()));
  if (!image.ok()) {
    std::cerr << "Failed to create UIImage from data" << std::endl;
    return std::nullopt;
  }
  return std::move(*image);
}

}  // namespace zorb::cards
