#include "platform/ui/canvas/canvas_context.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/drawing/cairo_context.h"
#include "platform/ui/render/box_blur.h"

namespace zorb::ui {

namespace {

// Bitmaps beyond this many pixels are not worth blurring; the operation is
// then drawn sharp.
constexpr double kMaxBlurPixels = 16e6;
// A blur narrower than this (points) moves colour by less than a pixel at
// the scales drawn; it is drawn sharp, without a bitmap of its own.
constexpr double kSmallestBlur = 0.5;

}  // namespace

void CanvasContext::draw(const Rect& bounds, const std::function<void(GraphicsContext&)>& op) {
  if (opacity_ <= 0) return;
  if (blurRadius_ >= kSmallestBlur) {
    // The area the blurred drawing covers, in canvas coordinates.
    const double margin = std::ceil(blurRadius_ * 1.5) + 1;
    Rect area = transform_.apply(bounds).insetBy(-margin, -margin).integral();
    const double pixels = area.width() * area.height() * bitmapScale_ * bitmapScale_;
    if (area.width() >= 1 && area.height() >= 1 && pixels <= kMaxBlurPixels) {
      CairoContext bitmap(static_cast<int>(area.width()), static_cast<int>(area.height()), bitmapScale_, nullptr,
                          target_->traits());
      bitmap.translate(-area.minX(), -area.minY());
      bitmap.concatenate(transform_);
      bitmap.setAlpha(std::min(opacity_, 1.0));
      op(bitmap);
      PixelBuffer buffer = bitmap.pixels();
      // A blur radius reads as about two standard deviations.
      gaussianBlur(buffer, blurRadius_ / 2 * bitmapScale_);
      target_->drawImage(Image::fromPixels(std::move(buffer), bitmapScale_), area, Color::black());
      return;
    }
  }
  target_->save();
  target_->concatenate(transform_);
  if (opacity_ < 1) target_->setAlpha(opacity_);
  op(*target_);
  target_->restore();
}

void CanvasContext::fill(const Path& path, const Color& color) {
  draw(path.boundingBox(), [&](GraphicsContext& g) { g.fill(path, color); });
}

void CanvasContext::stroke(const Path& path, const Color& color, double lineWidth) {
  // A line of no width shows nothing.
  if (!(lineWidth > 0)) return;
  StrokeStyle style;
  style.lineWidth = lineWidth;
  style.lineJoin = LineJoin::round;
  style.lineCap = LineCap::round;
  draw(path.boundingBox().insetBy(-lineWidth, -lineWidth), [&](GraphicsContext& g) { g.stroke(path, color, style); });
}

void CanvasContext::fillLinearGradient(const Path& path, const Gradient& gradient, Point start, Point end) {
  draw(path.boundingBox(), [&](GraphicsContext& g) { g.fillLinearGradient(path, gradient, start, end); });
}

void CanvasContext::drawImage(const Image& image, Point center) {
  const Size s = image.size();
  const Rect rect{center.x - s.width / 2, center.y - s.height / 2, s.width, s.height};
  draw(rect, [&](GraphicsContext& g) { g.drawImage(image, rect, Color::white()); });
}

}  // namespace zorb::ui
