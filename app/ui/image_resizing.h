// Redraws a picture at a new width or height, keeping its aspect ratio:
// the other side is rounded up to whole points, so a 300 × 200 picture at
// width 100 becomes 100 × 67.
//
// The picture is drawn into the full new rectangle at the picture's own
// scale; an opaque result has no alpha channel (transparent parts turn
// black). Any thread; the renderer is local to the call.
//
//   ui::Image thumb = resizedToWidth(photo, 320, /*opaque=*/true);
#pragma once

#include "platform/ui/core/image.h"

namespace zorb::appui {

// W × ceil(W / w × h). An empty picture or a width below one point gives
// the picture unchanged.
ui::Image resizedToWidth(const ui::Image& image, int width, bool opaque);

// ceil(w × H / h) × H. An empty picture or a height below one point gives
// the picture unchanged.
ui::Image resizedToHeight(const ui::Image& image, int height, bool opaque);

}  // namespace zorb::appui
