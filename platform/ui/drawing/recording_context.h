// RecordingContext: a graphics context that draws nothing and records each
// operation with its resolved parameters: the transform and alpha in force,
// the path and its box on the device, colours resolved against the traits
// and converted to sRGB, stroke style, gradient, image, text run.
//
// Lives on one thread. Tests and headless tools read `operations()` or the
// one-line `describe()` of each.
//
//   RecordingContext ctx;
//   ctx.translate(10, 0);
//   ctx.fillRect({0, 0, 5, 5}, Color::black());
//   ctx.operations().back().describe();  // "fill [10 0 5 5] #000000 nonzero"
#pragma once

#include <string>
#include <vector>

#include "platform/ui/drawing/graphics_context.h"

namespace zorb::ui {

enum class DrawingOperationType {
  save,
  restore,
  concatenate,
  setAlpha,
  setShadow,
  clip,
  beginLayer,
  endLayer,
  fill,
  stroke,
  linearGradient,
  radialGradient,
  image,
  glyphRun,
};

struct DrawingOperation {
  DrawingOperationType type = DrawingOperationType::save;
  // Transform and alpha in force after the operation.
  AffineTransform transform;
  double alpha = 1;
  // Paths in user space and their tight box in device space.
  Path path;
  Rect deviceBounds = Rect::null();
  FillRule fillRule = FillRule::nonZero;
  Color color;
  StrokeStyle stroke;
  Gradient gradient;
  Point start, end;
  double startRadius = 0, endRadius = 0;
  Image image;
  Rect rect;
  std::string text;
  Font font;
  Point origin;
  bool isTruncationMark = false;
  // How many clips are in force after the operation.
  int clipDepth = 0;
  // The shadow in force (colour resolved).
  std::optional<Shadow> shadow;
  // endLayer: how the layer was put down.
  BlendMode blendMode = BlendMode::normal;
  // How many transparency layers are open after the operation.
  int layerDepth = 0;

  // One line: the kind, the device box and the main parameters.
  std::string describe() const;
};

class RecordingContext final : public GraphicsContext {
 public:
  explicit RecordingContext(TraitCollection traits = {}) : GraphicsContext(traits) {}

  void save() override;
  void restore() override;
  void concatenate(const AffineTransform& t) override;
  AffineTransform currentTransform() const override { return state_.transform; }
  void setAlpha(double alpha) override;
  void clip(const Path& path, FillRule rule = FillRule::nonZero) override;
  void setShadow(const std::optional<Shadow>& shadow) override;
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

  const std::vector<DrawingOperation>& operations() const { return ops_; }
  // Only the operations that put something on the page.
  std::vector<DrawingOperation> drawingOperations() const;
  std::vector<std::string> describeAll() const;
  void clear() { ops_.clear(); }

 private:
  struct State {
    AffineTransform transform;
    double alpha = 1;
    int clipDepth = 0;
    std::optional<Shadow> shadow;
    int layerDepth = 0;
  };
  DrawingOperation make(DrawingOperationType type) const;
  Gradient resolved(const Gradient& g) const;

  State state_;
  std::vector<State> stack_;
  // The save depth each open layer began at.
  std::vector<std::size_t> layers_;
  std::vector<DrawingOperation> ops_;
};

}  // namespace zorb::ui
