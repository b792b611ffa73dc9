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

#include <cstdint>
#include <filesystem>
#include <vector>

#include "platform/ui/render/sketch_context.h"
#include "platform/ui/render/view_renderer.h"

namespace zorb::ui {

class CairoContext;
class SketchContext;

// Part of a frame to draw again: device pixels, and the sketch of the
// frame (damage_tracker.h) that says which views reach them and what each
// material reads (one that reads the same as before is drawn from the
// pixels it gave then). `whole`: every view is drawn.
struct DamagedRegion {
  std::vector<PixelRect> rects;
  const FrameSketch* sketch = nullptr;
  bool whole = false;
  // Drawn over the pixels kept of what lies under `over` (a view, among
  // the first of those drawn in the frame that reach the rectangles to
  // change): `over` and what is drawn after it are drawn, and the views
  // above it (`above`, from its window down) only place their subviews.
  // `reached` tells whether the walk came to `over`.
  const void* over = nullptr;
  const std::vector<const void*>* above = nullptr;
  bool* reached = nullptr;
  // Views to keep the pixels under of: as the walk comes to `view`, what
  // the frame holds in `box` (device pixels) is copied into `pixels`.
  struct Take {
    const void* view = nullptr;
    PixelRect box;
    std::vector<std::uint32_t> pixels;
    bool taken = false;
  };
  std::vector<Take>* takes = nullptr;
};

// Copies what `frame` holds in `box` (device pixels, within it) into `into`.
void copyFromFrame(CairoContext& frame, const PixelRect& box, std::vector<std::uint32_t>& into);
// Whether `view` only places its subviews, as a view above one drawn over
// the pixels kept under it must: no effect, material, mask, tint, border
// or grabber of its own, each change of its drawing reported (what it
// draws before its subviews lies under them, and is kept with them). The
// look it gives them (a dark page, a sheet's elevated level) it may: the
// walk to the view gives it them as a whole frame does.
bool onlyPlacesSubviews(const View& view);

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
