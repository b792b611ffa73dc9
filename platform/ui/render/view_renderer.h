// ViewRenderer: draws a view tree (declarative trees included, through their
// hosting views) into a graphics context, or to a PNG file through the cairo
// backend, so that a person can look at a screen.
//
// Lives on the main loop (it reads views). Draws what the views hold:
// backgrounds, corner radii and curves, borders, shadows, clipping, alpha,
// transforms, labels, images, shapes, gradients, controls; hidden views and
// views with alpha below 0.01 are skipped. In PNG files blurred views are
// blurred, masks limit what shows by their alpha (elsewhere a mask clips
// to its frame), materials (visual-effect and glass views) blur what lies
// behind them under their tint, and a view with a shadow but no fill casts
// the shadow of what it draws. Pixels approximate the platform; frames are
// exact.
//
//   auto fonts = FreeTypeTextMeasurer::create();
//   ViewRenderer::writePng(*window, "/tmp/screen.png", {.scale = 2, .fonts = fonts->get()});
#pragma once

#include <filesystem>
#include <optional>

#include "platform/runtime/result.h"
#include "platform/ui/drawing/graphics_context.h"
#include "platform/ui/views/view.h"

namespace zorb::ui {

class FreeTypeTextMeasurer;

struct RenderOptions {
  double scale = 2;
  // Faces for text; null draws text with the backend's fallback.
  const FreeTypeTextMeasurer* fonts = nullptr;
  // Traits that resolve dynamic colours; unset takes the view's.
  std::optional<TraitCollection> traits;
  // Filled under everything (windows have no background of their own).
  Color background = Color::system(SystemColor::systemBackground);
};

// The outline `layer`'s corners cut `r` to: its corner radius (at most half
// the shorter side) on the masked corners, in the layer's corner curve when
// all four are masked; `r` itself when none is rounded. What a rounded view
// clips its content to.
Path roundedPath(const Rect& r, const Layer& layer);

class ViewRenderer {
 public:
  // Draws `view` and its subviews with the view's bounds at the context's origin.
  static void draw(const View& view, GraphicsContext& ctx);
  // Renders `view` at its bounds size and writes a PNG.
  static Result<void> writePng(const View& view, const std::filesystem::path& path,
                               const RenderOptions& options = {});

 private:
  static void drawTree(const View& view, GraphicsContext& ctx, bool root);
  // drawTree once the view's appearance is the context's.
  static void drawTreeInTraits(const View& view, GraphicsContext& ctx, bool root);
  // Draws a blurred or masked view through a bitmap; false when too large.
  static bool drawOffscreen(const View& view, GraphicsContext& ctx);
  static bool hasFill(const View& view);
  static void drawShadowFromAlpha(const View& view, GraphicsContext& ctx);
  // The view's own layer: background, shadow, clip, content, subviews, border.
  static void drawLayer(const View& view, GraphicsContext& ctx);
  static void drawContent(const View& view, GraphicsContext& ctx);
};

}  // namespace zorb::ui
