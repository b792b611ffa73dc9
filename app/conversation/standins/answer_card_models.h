// What the message cells use of the answer-card models beyond the card
// stand-ins of app/models: the picture of a base64 image source, built in
// full here. The answer-card models replace this when they are built.
//
// Pure; any thread.
//
//   std::optional<ui::Image> picture = imageFromBase64String("data:image/png;base64,iVBOR...");
#pragma once

#include <optional>
#include <string_view>

#include "platform/ui/core/image.h"

namespace zorb::conversation {

// Drops every "data:image/jpeg;base64," and "data:image/png;base64,", decodes
// the rest as base64 (characters outside the alphabet ignored) and makes a
// picture of the bytes. None when that fails, after printing
// "Failed to decode base64 string: <length> <first 100 characters>" or
// "Failed to create UIImage from data".
std::optional<ui::Image> imageFromBase64String(std::string_view text);

}  // namespace zorb::conversation
