/*
 * Creates images from names or pixels and derives changed copies. Copies share one immutable pixel
 * buffer, so changing the size, tint or mode leaves the pixels alone.
 */
#include "platform/ui/core/image.h"

namespace zorb::ui {

Image Image::named(std::string name, Size size, double scale) {
  Image i;
  i.name_ = std::move(name);
  i.size_ = size;
  i.scale_ = scale;
  return i;
}

Image Image::systemNamed(std::string name, double pointSize) {
  Image i = named(std::move(name), {pointSize, pointSize});
  i.symbol_ = true;
  return i;
}

Image Image::fromPixels(PixelBuffer pixels, double scale, std::string name) {
  Image i;
  i.name_ = std::move(name);
  // A zero or negative scale becomes 1, which keeps the divisions below defined.
  i.scale_ = scale > 0 ? scale : 1;
  // Read the dimensions before the buffer is moved away. 300 pixels at scale 3 give 100 points.
  i.size_ = {pixels.width / i.scale_, pixels.height / i.scale_};
  i.pixels_ = std::make_shared<const PixelBuffer>(std::move(pixels));
  return i;
}

Image Image::withRenderingMode(ImageRenderingMode mode) const {
  Image i = *this;
  i.mode_ = mode;
  return i;
}

Image Image::withTintColor(Color tint) const {
  Image i = *this;
  i.tint_ = std::move(tint);
  return i;
}

Image Image::withSize(Size size) const {
  Image i = *this;
  i.size_ = size;
  return i;
}

Image Image::withSymbolWeight(FontWeight weight) const {
  Image i = *this;
  i.weight_ = weight;
  return i;
}

bool Image::operator==(const Image& o) const {
  if (name_ != o.name_ || size_ != o.size_ || scale_ != o.scale_ || symbol_ != o.symbol_ ||
      mode_ != o.mode_ || weight_ != o.weight_ || tint_ != o.tint_) {
    return false;
  }
  // Equal pointers, both null included, settle it without comparing bytes; separate buffers can
  // still be equal by content.
  if (pixels_ == o.pixels_) return true;
  return pixels_ && o.pixels_ && *pixels_ == *o.pixels_;
}

}  // namespace zorb::ui
