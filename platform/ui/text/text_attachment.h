// TextAttachment: an inline object (usually an image) that takes the place
// of one U+FFFC character in an attributed string.
//
// A value; any thread. `bounds` is relative to the baseline with y growing
// upward (a negative y lowers the object below the baseline); a zero size
// means "the image's size".
//
//   TextAttachment pill{Image::named("dot", {8, 8}), Rect{0, -1, 8, 8}};
#pragma once

#include <optional>

#include "platform/ui/core/image.h"
#include "platform/ui/core/rect.h"

namespace zorb::ui {

struct TextAttachment {
  std::optional<Image> image;
  Rect bounds;

  // Bounds with the image size filled in when none was given.
  Rect effectiveBounds() const {
    if (bounds.size.width != 0 || bounds.size.height != 0 || !image) return bounds;
    return {bounds.origin, image->size()};
  }

  bool operator==(const TextAttachment&) const = default;
};

}  // namespace zorb::ui
