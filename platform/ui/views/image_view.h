// ImageView: shows an image placed by the view's content mode; template
// images take the tint colour.
//
// Lives on the main loop.
//
//   auto icon = std::make_shared<ImageView>(Image::systemNamed("xmark", 17));
//   icon->setContentMode(ContentMode::scaleAspectFit);
#pragma once

#include <optional>

#include "platform/ui/core/image.h"
#include "platform/ui/views/view.h"

namespace zorb::ui {

class ImageView : public View {
 public:
  explicit ImageView(std::optional<Image> image = std::nullopt);
  std::string className() const override { return "ImageView"; }

  const std::optional<Image>& image() const { return image_; }
  void setImage(std::optional<Image> image);
  // The image's size; zero without an image.
  Size imageSize() const { return imageSize_; }
  std::optional<Image> highlightedImage;
  bool isHighlighted = false;

  Size intrinsicContentSize() const override;
  Size sizeThatFits(Size size) const override;
  // Where the image is drawn in the bounds under the content mode.
  Rect imageRect() const;

 private:
  // Read by every measurement, ahead of the image: the optional's flag lies
  // at its end, a line away from the image's size.
  Size imageSize_;
  std::optional<Image> image_;
};

// Where content of `content` size goes in `bounds` under `mode`.
Rect contentRect(ContentMode mode, Size content, const Rect& bounds);

}  // namespace zorb::ui
