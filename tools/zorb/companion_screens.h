// The companion puppet as the engine plug-in draws it, for the render review:
// idle, speaking, in another appearance, and over a generated background with
// effects. The engine runs on virtual time for the drawing.
//
// The plug-in and the character resources are found at the build's paths
// unless ZORB_COMPANION_ENGINE and ZORB_COMPANION_RESOURCES name others.
//
// Runs on the calling thread.
//   ui::Node screen = companionPuppetScreen();
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/runtime/result.h"
#include "platform/ui/core/pixel_buffer.h"
#include "platform/ui/declarative/node.h"

namespace zorb::ui {
class FreeTypeTextMeasurer;
}

namespace zorb::tools {

struct PuppetPicture {
  std::string caption;
  ui::PixelBuffer pixels;
};

// The companions' pictures (grid portraits) come from the build's bundled
// resources, or from the folder ZORB_COMPANION_BUNDLE names.
void useBundledCompanionPictures();

// The four states at `width` × `height` pixels, or why the engine could not draw.
Result<std::vector<PuppetPicture>> drawPuppetStates(int width, int height);

ui::Node companionPuppetScreen();

}  // namespace zorb::tools
