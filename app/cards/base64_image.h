// imageFromBase64String: the picture of a base64 image source, an inline
// "data:image/...;base64," address or bare base64.
//
// Pure; any thread.
//
//   std::optional<ui::Image> picture = imageFromBase64String("data:image/png;base64,iVBOR...");
#pragma once

#include <optional>
#include <string_view>

#include "platform/ui/core/image.h"

namespace zorb::cards {

// Drops every "data:image/jpeg;base64," and "data:image/png;base64,", decodes
// the rest as base64 (characters outside the alphabet ignored) and makes a
// picture of the bytes. None when that fails, after printing
// "Failed to decode base64 string: <length> <first 100 characters>" or
// "Failed to create UIImage from data".
std::optional<ui::Image> imageFromBase64String(std::string_view text);

}  // namespace zorb::cards
