// Image: a named or decoded bitmap, or a symbol, with its size in points,
// its scale and rendering mode.
//
// A value; any thread; the pixels are shared and immutable, so copies are
// cheap. Size in points is the pixel size divided by the scale. An image
// made by name only (an asset or a symbol) has no pixels: views lay it out
// from its size; drawing draws a symbol's icon (see SymbolCatalog) and an
// asset's placeholder (see AssetPlaceholders). Template images are drawn
// as a mask in the tint colour.
//
//   Image icon = Image::named("zorb-checkmark", {24, 24}).withRenderingMode(
//       ImageRenderingMode::alwaysTemplate);
//   Result<Image> photo = decodeImage(bytes, /*scale=*/3);
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/core/color.h"
#include "platform/ui/core/font_weight.h"
#include "platform/ui/core/pixel_buffer.h"
#include "platform/ui/core/size.h"

namespace zorb::ui {

enum class ImageRenderingMode { automatic, alwaysOriginal, alwaysTemplate };

class Image {
 public:
  // An empty image: zero size, no name, no pixels.
  Image() = default;

  // An asset by name with the size it has in the catalogue.
  static Image named(std::string name, Size size, double scale = 1);
  // A symbol image; it is as tall and as wide as `pointSize`, and draws as a
  // template by default.
  static Image systemNamed(std::string name, double pointSize = 17);
  // A bitmap; its size in points is its pixel size divided by `scale`.
  static Image fromPixels(PixelBuffer pixels, double scale = 1, std::string name = {});

  Image withRenderingMode(ImageRenderingMode mode) const;
  Image withTintColor(Color tint) const;
  // The same image laid out at another size (pixels untouched, drawing scales).
  Image withSize(Size size) const;
  // The stroke weight a symbol draws with (regular by default); heavier
  // weights thicken the icon's outline.
  Image withSymbolWeight(FontWeight weight) const;

  const std::string& name() const { return name_; }
  Size size() const { return size_; }
  double scale() const { return scale_; }
  bool isSymbol() const { return symbol_; }
  ImageRenderingMode renderingMode() const { return mode_; }
  FontWeight symbolWeight() const { return weight_; }
  // Template when asked, or by default for symbols.
  bool isTemplate() const {
    return mode_ == ImageRenderingMode::alwaysTemplate ||
           (mode_ == ImageRenderingMode::automatic && symbol_);
  }
  const std::optional<Color>& tintColor() const { return tint_; }
  bool hasPixels() const { return pixels_ != nullptr; }
  // Null when the image has no pixels.
  const PixelBuffer* pixels() const { return pixels_.get(); }

  bool isEmpty() const { return size_.width <= 0 || size_.height <= 0; }

  bool operator==(const Image& o) const;

 private:
  std::string name_;
  Size size_;
  double scale_ = 1;
  bool symbol_ = false;
  ImageRenderingMode mode_ = ImageRenderingMode::automatic;
  FontWeight weight_ = FontWeight::regular;
  std::optional<Color> tint_;
  std::shared_ptr<const PixelBuffer> pixels_;
};

}  // namespace zorb::ui
