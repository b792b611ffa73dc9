/*
 * Places an image by content mode and sizes the view from it. The constructor and setImage keep
 * imageSize_ in step with image_, so sizeThatFits needs only the stored size, while imageRect
 * hands the image's own size and the current bounds to contentRect.
 */
#include "platform/ui/views/image_view.h"

#include <algorithm>

namespace zorb::ui {

Rect contentRect(ContentMode mode, Size c, const Rect& b) {
  // An empty content size would divide by zero below, so it takes the whole bounds.
  if (c.width <= 0 || c.height <= 0) return b;
  double sx = b.width() / c.width, sy = b.height() / c.height;
  auto centred = [&](double w, double h) {
    return Rect{b.midX() - w / 2, b.midY() - h / 2, w, h};
  };
  switch (mode) {
    case ContentMode::scaleToFill:
    case ContentMode::redraw:
      return b;
    case ContentMode::scaleAspectFit: {
      // The smaller ratio keeps all the content inside: 200x100 in 100x100 at the origin gives 0.5
      // and 1, so it lands at 100x50 with y 25.
      double s = std::min(sx, sy);
      return centred(c.width * s, c.height * s);
    }
    case ContentMode::scaleAspectFill: {
      // The larger ratio leaves no gap: the same content stays 200x100 at x -50, overhanging both
      // sides.
      double s = std::max(sx, sy);
      return centred(c.width * s, c.height * s);
    }
    case ContentMode::center: return centred(c.width, c.height);
    case ContentMode::top: return {b.midX() - c.width / 2, b.minY(), c.width, c.height};
    case ContentMode::bottom: return {b.midX() - c.width / 2, b.maxY() - c.height, c.width, c.height};
    case ContentMode::left: return {b.minX(), b.midY() - c.height / 2, c.width, c.height};
    case ContentMode::right: return {b.maxX() - c.width, b.midY() - c.height / 2, c.width, c.height};
    case ContentMode::topLeft: return {b.minX(), b.minY(), c.width, c.height};
    case ContentMode::topRight: return {b.maxX() - c.width, b.minY(), c.width, c.height};
    case ContentMode::bottomLeft: return {b.minX(), b.maxY() - c.height, c.width, c.height};
    case ContentMode::bottomRight: return {b.maxX() - c.width, b.maxY() - c.height, c.width, c.height};
  }
  return b;
}

// imageSize_ is declared before image_, so it is read from the parameter before the move.
ImageView::ImageView(std::optional<Image> image)
    : imageSize_(image ? image->size() : Size{}), image_(std::move(image)) {
  setUserInteractionEnabled(false);
  if (image_) setFrame({0, 0, image_->size().width, image_->size().height});
}

void ImageView::setImage(std::optional<Image> image) {
  // The same pixels under the same settings draw the same; other pixels
  // are taken as a change without comparing them.
  const bool same = image_.has_value() == image.has_value() &&
                    (!image || (image_->pixels() == image->pixels() && *image_ == *image));
  if (!same) noteDrawingChange();
  imageSize_ = image ? image->size() : Size{};
  image_ = std::move(image);
  invalidateIntrinsicContentSize();
}

Size ImageView::intrinsicContentSize() const {
  if (!image_) return {kNoIntrinsicMetric, kNoIntrinsicMetric};
  return image_->size();
}

// Ignores the size offered; without an image this is zero, where intrinsicContentSize reports no
// metric.
Size ImageView::sizeThatFits(Size) const { return imageSize_; }

Rect ImageView::imageRect() const {
  if (!image_) return {};
  return contentRect(contentMode(), image_->size(), bounds());
}

}  // namespace zorb::ui
