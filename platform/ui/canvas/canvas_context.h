// CanvasContext: the drawing context a Canvas hands its closure. Copies are
// independent: each keeps its own transform, opacity and filters, so a copy
// made for one particle leaves the original untouched. Operations draw
// through the graphics context underneath; with a blur filter the operation
// is drawn into a bitmap of its own, blurred (box blurs approximating a
// gaussian) and put down in its place; blurs under half a point draw sharp.
//
// Lives on the main loop, only during the canvas's drawing closure.
//
//   Canvas([](CanvasContext& ctx, Size size) {
//     CanvasContext copy = ctx;
//     copy.setOpacity(0.5);
//     copy.addBlur(3);
//     copy.fill(Path::ellipse({10, 10, 4, 4}), Color::white());
//   });
#pragma once

#include <functional>

#include "platform/ui/core/color.h"
#include "platform/ui/core/image.h"
#include "platform/ui/core/size.h"
#include "platform/ui/drawing/graphics_context.h"
#include "platform/ui/drawing/path.h"

namespace zorb::ui {

class CanvasContext {
 public:
  // `bitmapScale` is the pixels per point of blurred bitmaps.
  CanvasContext(GraphicsContext& target, Size size, double bitmapScale = 2)
      : target_(&target), size_(size), bitmapScale_(bitmapScale) {}

  Size size() const { return size_; }

  // Transforms applied to what is drawn from now on (before the current
  // transform, as on the platform).
  void translateBy(double x, double y) { transform_ = AffineTransform::translation(x, y).concatenating(transform_); }
  void rotate(double radians) { transform_ = AffineTransform::rotation(radians).concatenating(transform_); }
  void scaleBy(double sx, double sy) { transform_ = AffineTransform::scale(sx, sy).concatenating(transform_); }
  const AffineTransform& transform() const { return transform_; }

  // The opacity of what is drawn from now on (replaces the previous one).
  void setOpacity(double opacity) { opacity_ = opacity; }
  double opacity() const { return opacity_; }
  // Adds a gaussian blur of `radius` points; filters add up.
  void addBlur(double radius) {
    if (radius > 0) blurRadius_ += radius;
  }
  double blurRadius() const { return blurRadius_; }

  void fill(const Path& path, const Color& color);
  void stroke(const Path& path, const Color& color, double lineWidth);
  void fillLinearGradient(const Path& path, const Gradient& gradient, Point start, Point end);
  // Draws `image` at its natural size centred on `center`.
  void drawImage(const Image& image, Point center);

 private:
  // Runs `op` in the target with this copy's state; `bounds` (in this
  // copy's coordinates, before its transform) holds what it draws.
  void draw(const Rect& bounds, const std::function<void(GraphicsContext&)>& op);

  GraphicsContext* target_;
  Size size_;
  double bitmapScale_;
  AffineTransform transform_;
  double opacity_ = 1;
  double blurRadius_ = 0;
};

}  // namespace zorb::ui
