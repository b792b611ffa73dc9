/*
 * Both resizers work out the missing side from the picture's aspect ratio, round it up and keep it
 * at one point or more. The pair then goes to one helper, which paints the picture over a new
 * context of exactly that size.
 */
#include "app/ui/image_resizing.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/drawing/cairo_context.h"

namespace zorb::appui {

namespace {

ui::Image redraw(const ui::Image& image, int width, int height, bool opaque) {
  ui::CairoContext ctx(width, height, image.scale(), nullptr, {}, opaque);
  ctx.drawImage(image, {0, 0, static_cast<double>(width), static_cast<double>(height)}, ui::Color::black());
  return ctx.image();
}

}  // namespace

ui::Image resizedToWidth(const ui::Image& image, int width, bool opaque) {
  const ui::Size s = image.size();
  if (image.isEmpty() || width < 1) return image;
  // The quotient first, then the product, as the layouts that size cells
  // from it do.
  const int height = static_cast<int>(std::ceil(width / s.width * s.height));
  return redraw(image, width, std::max(1, height), opaque);
}

ui::Image resizedToHeight(const ui::Image& image, int height, bool opaque) {
  const ui::Size s = image.size();
  if (image.isEmpty() || height < 1) return image;
  // Here the product comes first: a 300 × 200 picture at height 100 gives 300 * 100 / 200 = 150.
  const int width = static_cast<int>(std::ceil(s.width * height / s.height));
  return redraw(image, std::max(1, width), height, opaque);
}

}  // namespace zorb::appui
