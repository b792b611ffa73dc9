// The companion puppet as the engine plug-in draws it, for the render review:
// idle, speaking, in another appearance, and over a generated background with
// effects. The engine runs on virtual time, on a loop of its own, for the
// drawing.
//
// Runs on the calling thread.
//   auto pictures = drawPuppetStates({.plugin = plugin, .resources = resources}, 360, 640);
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/runtime/result.h"
#include "platform/ui/core/pixel_buffer.h"
#include "platform/ui/declarative/node.h"

namespace zorb::companions {

// The engine plug-in and the character resources it loads.
struct PuppetEngine {
  std::filesystem::path plugin;
  std::filesystem::path resources;
};

struct PuppetPicture {
  std::string caption;
  ui::PixelBuffer pixels;
};

// The four states at `width` × `height` pixels, or why the engine could not draw.
Result<std::vector<PuppetPicture>> drawPuppetStates(const PuppetEngine& engine, int width, int height);

// The four states side by side, or a line saying why the engine could not draw.
ui::Node companionPuppetGalleryScreen(const PuppetEngine& engine);

}  // namespace zorb::companions
