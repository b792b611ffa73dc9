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
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/runtime/result.h"
#include "platform/ui/drawing/graphics_context.h"
#include "platform/ui/views/view.h"

namespace zorb::ui {

class CairoContext;
class FreeTypeTextMeasurer;
class SketchContext;

struct RenderOptions {
  double scale = 2;
  // Faces for text; null draws text with the backend's fallback.
  const FreeTypeTextMeasurer* fonts = nullptr;
  // Traits that resolve dynamic colours; unset takes the view's.
  std::optional<TraitCollection> traits;
  // Filled under everything (windows have no background of their own).
  Color background = Color::system(SystemColor::systemBackground);
  // Offscreen bitmaps and shadows whose views draw the same as in a frame
  // drawn before are drawn from the pixels kept then; false draws each
  // afresh.
  bool reusesBitmaps = true;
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
  // drawOffscreen for a masked or grouped view drawn straight into
  // `frame`: through the bitmap kept for it, drawn again where it changed.
  static void drawKept(const View& view, CairoContext& frame, const Rect& area, double scale, std::uint64_t key,
                       std::uint64_t maskKey, std::vector<Image> held);
  static bool hasFill(const View& view);
  static void drawShadowFromAlpha(const View& view, GraphicsContext& ctx);
  // The view's own layer: background, shadow, clip, content, subviews, border.
  static void drawLayer(const View& view, GraphicsContext& ctx);
  static void drawContent(const View& view, GraphicsContext& ctx);
  // What drawTree(view) draws into a bitmap of its own (`area` of the
  // view's coordinates at `scale`), as one value; `held` takes the images
  // it draws (their pixels' addresses are in the value). `root`: drawn
  // as the bitmap's root (else placed by its centre, as a mask is).
  static std::uint64_t bitmapKey(const View& view, const TraitCollection& traits, double scale, const Rect& area,
                                 const View* offscreen, const View* shadowing, std::vector<Image>& held,
                                 bool root = true);
  // drawTreeInTraits while sketching: the effects' reach and parameters.
  static void sketchEffects(const View& view, SketchContext& sketch);
  // Of a view that draws nothing of its own: its subviews, placed, faded
  // and clipped as drawTreeInTraits and drawLayer place them. What the
  // sketch walks through (SketchContext::passesThrough), and what drawing
  // damage draws of a view the sketch saw draw nothing itself.
  static void placeSubviews(const View& view, GraphicsContext& ctx);
  // The subviews of `view` in drawing order, from the last that covers the
  // window (the context's origin at the view's bounds' origin).
  static void drawSubviews(const View& view, GraphicsContext& ctx);
};

}  // namespace zorb::ui
