// CairoContext: a graphics context that draws with cairo into an RGBA
// bitmap of width × height points at a display scale, for looking at
// screens and for smoke tests of drawing code.
//
// Lives on one thread. Shadows are drawn under fills only, as a copy of
// the shape at the shadow's offset in its colour, softened by a few spread
// copies of falling alpha rather than a true blur. Text is drawn with the FreeType faces of the given
// FreeTypeTextMeasurer (through cairo-ft, shaped with HarfBuzz), which must
// outlive the context; without one, glyph runs are drawn as nothing. Images
// without pixels are drawn as a light placeholder frame.
//
//   auto measurer = FreeTypeTextMeasurer::create();
//   CairoContext ctx(390, 844, 2, measurer->get());
//   ctx.fillRect({0, 0, 390, 844}, Color::white());
//   ctx.writePng("/tmp/screen.png");
//
// It is also the image renderer: draw, then take `image()`, e.g. to redraw
// a photo at another width before encoding it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>

#include "platform/runtime/result.h"
#include "platform/ui/drawing/graphics_context.h"
#include "platform/ui/text/freetype_text_measurer.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;
typedef struct _cairo_font_face cairo_font_face_t;
typedef struct _cairo_pattern cairo_pattern_t;

namespace zorb::ui {

class GlyphRunCache;

class CairoContext final : public GraphicsContext {
 public:
  // An opaque context has no alpha channel: what is not drawn is black.
  CairoContext(int width, int height, double scale = 1,
               const FreeTypeTextMeasurer* fonts = nullptr, TraitCollection traits = {},
               bool opaque = false);
  ~CairoContext() override;

  CairoContext(const CairoContext&) = delete;
  CairoContext& operator=(const CairoContext&) = delete;

  void save() override;
  void restore() override;
  void concatenate(const AffineTransform& t) override;
  AffineTransform currentTransform() const override;
  void setAlpha(double alpha) override;
  void clip(const Path& path, FillRule rule = FillRule::nonZero) override;
  void setShadow(const std::optional<Shadow>& shadow) override;
  // A cairo group, painted with the blend mode's cairo operator.
  void beginTransparencyLayer() override;
  void endTransparencyLayer(BlendMode mode) override;
  void fill(const Path& path, const Color& color, FillRule rule = FillRule::nonZero) override;
  void stroke(const Path& path, const Color& color, const StrokeStyle& style) override;
  void fillLinearGradient(const Path& path, const Gradient& gradient, Point start,
                          Point end) override;
  void fillRadialGradient(const Path& path, const Gradient& gradient, Point center,
                          double startRadius, double endRadius) override;
  void drawImage(const Image& image, const Rect& rect, const Color& tint) override;
  void drawGlyphRun(const GlyphRun& run, Point offset, const Color& color) override;

  // Draws what `other` holds stretched over `rect`, as drawImage draws an
  // image of its pixels, without turning them into an image first.
  void drawContents(const CairoContext& other, const Rect& rect);

  // The bitmap in pixels (points × scale), straight-alpha RGBA.
  PixelBuffer pixels() const;
  // The drawing as an image of the context's size in points at its scale.
  Image image() const;
  // Written for looking at and reading back: fast rather than small.
  Result<void> writePng(const std::filesystem::path& path) const;

  // The cairo context itself, for libraries that draw with cairo (a PDF
  // page renderer). Its user space is in points, as for the calls above;
  // callers restore what they save and leave the shadow and alpha state to
  // this class. A caller that changes the cairo state takes the context
  // after its last save(): only then does that save's restore undo it.
  cairo_t* native() const {
    ++clipGeneration_;  // its user may clip
    keepSaves();
    return cr_;
  }

  // The cairo transform in force (points to device pixels) and the
  // surface drawn on, read without taking the cairo context.
  AffineTransform deviceTransform() const;
  cairo_surface_t* target() const;

  // Glyph stretches are kept as the pixels they drew and drawn again from
  // there, pixel for pixel as drawn directly (on by default; off draws
  // every glyph each time).
  void setCachesGlyphRuns(bool caches) { cachesGlyphRuns_ = caches; }

  // Symbol icons are rasterised once per name, pixel size and weight, and
  // the masks shared by every context of the process; this drops them all
  // (to give memory back, or to measure drawing from a cold start).
  static void discardSymbolMasks();

  // Whether drawImage draws `image` as the missing-artwork stand-in (the
  // dashed outline with a slash): an image without pixels that is a symbol
  // the catalogue has no icon for, an asset the placeholder table lacks, or
  // an asset whose icon placeholder names such a symbol. Any thread.
  static bool drawsMissingArtwork(const Image& image);

 private:
  void setPath(const Path& path);
  void drawSymbol(const Image& image, const Rect& rect, const Color& tint);
  void drawAssetPlaceholder(const Image& image, const Rect& rect, const Color& tint);
  void drawMissing(const Rect& rect, const Color& color);
  void setSource(const Color& color);
  void fillWithPattern(const Path& path, cairo_pattern_t* pattern, const Gradient& gradient);
  cairo_font_face_t* fontFace(FT_Face face, bool color);

  cairo_surface_t* surface_ = nullptr;
  cairo_t* cr_ = nullptr;
  double scale_;
  const FreeTypeTextMeasurer* fonts_;
  void drawShadow(const Path& path, FillRule rule);

  // Gives the innermost open save a cairo save of its own, if it has
  // none yet, so that the cairo state changed next is undone by its
  // restore. (The saves around it saw nothing but the transform change
  // since their own cairo saves, if any: setting it back undoes them.)
  void keepSaves() const;

  double alpha_ = 1;
  std::optional<Shadow> shadow_;
  // A save holds the alpha, shadow and transform in force. Most saves see
  // nothing but the transform change before their restore (a view placed
  // in its superview): those set the transform back and cost cairo no
  // state of its own; a clip, a layer or a caller of the cairo context
  // first gives the innermost open save a cairo save (keepSaves).
  struct Saved {
    double alpha = 1;
    std::optional<Shadow> shadow;
    // The cairo matrix: xx, yx, xy, yy, x0, y0.
    double matrix[6] = {};
    bool inCairo = false;
  };
  // Mutable: taking the cairo context (const) gives the innermost save
  // its cairo save.
  mutable std::vector<Saved> stateStack_;
  int depth_ = 0;
  // Open transparency layers, each with the save depth it began at.
  std::vector<int> layers_;
  std::map<FT_Face, cairo_font_face_t*> faces_;
  // Pixels of glyph stretches drawn before, drawn again from there.
  std::unique_ptr<GlyphRunCache> runs_;
  bool cachesGlyphRuns_ = true;
  // Changes whenever the clip may have (clip, restore, layers, native use).
  mutable std::uint64_t clipGeneration_ = 0;
};

}  // namespace zorb::ui
