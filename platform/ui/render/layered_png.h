// writeLayeredPng: several views of one size drawn over each other into one
// PNG, the first at the back: the shown windows of a scene, as a person
// sees them. Draws as ViewRenderer does; a material in a front view blurs
// what the views behind it drew, and over a window go the alerts and the
// open menu the system shows on it (system_overlays.h).
//
// Lives on the main loop (it reads views).
//
//   writeLayeredPng(stack.visibleWindows(), "/tmp/scene.png", {.fonts = fonts});
#pragma once

#include <filesystem>
#include <vector>

#include "platform/ui/render/view_renderer.h"

namespace zorb::ui {

class CairoContext;
class SketchContext;
struct FrameSketch;
struct PixelRect;

// Part of a frame to draw again: device pixels, and the sketch of the
// frame (damage_tracker.h) that says which views reach them and what each
// material reads (one that reads the same as before is drawn from the
// pixels it gave then). `whole`: every view is drawn.
struct DamagedRegion {
  std::vector<PixelRect> rects;
  const FrameSketch* sketch = nullptr;
  bool whole = false;
};

// Draws `views` over each other into `ctx` (which starts at their origin),
// as writeLayeredPng does, without the background. With `region`, only
// the views whose drawing reaches its rectangles are drawn (the caller
// clips `ctx` to them).
void drawLayered(const std::vector<const View*>& views, CairoContext& ctx, const RenderOptions& options = {},
                 const DamagedRegion* region = nullptr);

// The drawing generation a frame's sketch takes `view` at: its subtree's,
// joined by the state its controller draws from (the view is not told of
// it) and by its mask's. A subtree at the generation of its last sketch,
// every view of which reports its changes, is taken as that sketch had it.
std::uint64_t sketchGeneration(const View& view);

// Tells `sketch` what drawLayered would draw, view by view, without drawing.
void sketchLayered(const std::vector<const View*>& views, SketchContext& sketch, const RenderOptions& options = {});

// An error when `views` is empty or the file cannot be written.
Result<void> writeLayeredPng(const std::vector<const View*>& views, const std::filesystem::path& path,
                             const RenderOptions& options = {});

}  // namespace zorb::ui
