// The app's share content: the hand-off library's ShareContentRepresentation
// with the picture as the app's platform image.
//
//   auto item = ShareContentRepresentation::text("Hello");
//   if (const auto* image = item.image()) show(**image);
#pragma once

#include <memory>

#include "app/models/platform_image.h"
#include "extensions/handoff/share_content_representation.h"

namespace zorb::models {

using ShareContentRepresentation = handoff::ShareContentRepresentation<std::shared_ptr<const PlatformImage>>;

}  // namespace zorb::models
