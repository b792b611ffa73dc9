// GraphicsContext: the drawing interface views and renderers draw through:
// a state stack (transform, clip, alpha, shadow), transparency layers put
// down with a blend mode, fills with the non-zero or
// even-odd rule, strokes, linear and radial gradients, images and text.
//
// Implementations: RecordingContext (records every operation with its
// resolved parameters, for exact tests) and CairoContext (draws into an RGBA
// bitmap). A context is used by one thread at a time.
//
// Coordinates are points, y down. `concatenate(t)` makes `t` apply to
// drawing before the current transform, so translate-then-scale nests like
// the platform's. Colours are resolved against the context's traits before
// drawing (dynamic colours take their light or dark value).
//
//   ctx.save();
//   ctx.translate(20, 20);
//   ctx.fill(Path::roundedRect({0, 0, 100, 44}, 12), Color::system(SystemColor::systemBlue));
//   ctx.drawText(measurer.layout(text, container), {16, 12});
//   ctx.restore();
#pragma once

#include <vector>

#include "platform/ui/core/blend_mode.h"
#include "platform/ui/core/image.h"
#include "platform/ui/core/trait_collection.h"
#include "platform/ui/drawing/path.h"
#include "platform/ui/text/text_layout.h"

namespace zorb::ui {

enum class LineCap { butt, round, square };
enum class LineJoin { miter, round, bevel };

struct StrokeStyle {
  double lineWidth = 1;
  LineCap lineCap = LineCap::butt;
  LineJoin lineJoin = LineJoin::miter;
  double miterLimit = 10;
  std::vector<double> dashes;
  double dashPhase = 0;

  bool operator==(const StrokeStyle&) const = default;
};

// A drop shadow under what is filled, stroked or drawn while it is set.
struct Shadow {
  Size offset;
  double blurRadius = 0;
  Color color;

  bool operator==(const Shadow&) const = default;
};

struct GradientStop {
  double location = 0;
  Color color;

  bool operator==(const GradientStop&) const = default;
};

struct Gradient {
  std::vector<GradientStop> stops;

  bool operator==(const Gradient&) const = default;
};

class GraphicsContext {
 public:
  explicit GraphicsContext(TraitCollection traits = {}) : traits_(traits) {}
  virtual ~GraphicsContext() = default;

  const TraitCollection& traits() const { return traits_; }
  // The traits dynamic colours resolve against from here on (a subtree drawn
  // in an appearance of its own sets them and puts the outer ones back).
  void setTraits(const TraitCollection& traits) { traits_ = traits; }

  // Pushes and pops the transform, clip, alpha and shadow. An unbalanced restore
  // does nothing.
  virtual void save() = 0;
  virtual void restore() = 0;
  virtual void concatenate(const AffineTransform& t) = 0;
  virtual AffineTransform currentTransform() const = 0;
  // Multiplies the alpha of everything drawn until the matching restore.
  virtual void setAlpha(double alpha) = 0;
  // Intersects the clip with `path`.
  virtual void clip(const Path& path, FillRule rule = FillRule::nonZero) = 0;
  // Sets (or with nothing, clears) the shadow until the matching restore.
  virtual void setShadow(const std::optional<Shadow>& shadow) = 0;
  // Everything drawn from here to the matching endTransparencyLayer is
  // gathered into one layer, which is then put onto what lies below with
  // `mode`: overlapping parts of the layer blend as one picture, not one by
  // one. Layers nest; the transform, clip and alpha in force inside are
  // those of the begin. An end without a begin does nothing.
  virtual void beginTransparencyLayer() = 0;
  virtual void endTransparencyLayer(BlendMode mode) = 0;

  virtual void fill(const Path& path, const Color& color, FillRule rule = FillRule::nonZero) = 0;
  virtual void stroke(const Path& path, const Color& color, const StrokeStyle& style) = 0;
  // Fills `path` with a gradient from `start` to `end` (extended past both).
  virtual void fillLinearGradient(const Path& path, const Gradient& gradient, Point start,
                                  Point end) = 0;
  virtual void fillRadialGradient(const Path& path, const Gradient& gradient, Point center,
                                  double startRadius, double endRadius) = 0;
  // Draws `image` scaled into `rect`; template images are drawn as a mask
  // in `tint` (or the image's own tint colour when it has one).
  virtual void drawImage(const Image& image, const Rect& rect, const Color& tint) = 0;
  // Draws one glyph run of a text layout, its pen at `run.origin + offset`.
  virtual void drawGlyphRun(const GlyphRun& run, Point offset, const Color& color) = 0;

  void translate(double x, double y) { concatenate(AffineTransform::translation(x, y)); }
  void scale(double sx, double sy) { concatenate(AffineTransform::scale(sx, sy)); }
  void rotate(double radians) { concatenate(AffineTransform::rotation(radians)); }
  void fillRect(const Rect& r, const Color& c) { fill(Path::rect(r), c); }

  // Draws a laid-out text with its top-left corner at `origin`: background
  // colours, then glyph runs in their foreground colour (or `defaultColor`),
  // attachments as images in their bounds, then underlines and
  // strikethroughs as thin rectangles.
  void drawText(const TextLayout& layout, Point origin,
                const Color& defaultColor = Color::system(SystemColor::label));

  Color resolve(const Color& c) const { return c.resolved(traits_).toSRGB(); }

 private:
  TraitCollection traits_;
};

}  // namespace zorb::ui
