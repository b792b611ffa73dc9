/*
 * Turns a page width, an image count, a picture size or an identifier into the numbers from which
 * the gallery view builds its grid.
 */
#include "app/imagegen/library/image_gallery_layout.h"

#include <algorithm>
#include <cmath>

namespace zorb::imagegen {

double galleryColumnWidth(double pageWidth) { return std::max(0.0, pageWidth * 0.5 - kGallerySpacing); }

GalleryColumns galleryColumns(std::size_t count) {
  GalleryColumns columns;
  for (std::size_t i = 0; i < count; ++i) (i % 2 == 0 ? columns.left : columns.right).push_back(i);
  return columns;
}

double galleryTileHeight(double tileWidth, std::optional<ui::Size> imageSize) {
  const double width = std::max(0.0, tileWidth);
  // The negated comparisons also catch a NaN side, which a plain test for zero or less would let
  // through.
  if (!imageSize || !(imageSize->width > 0) || !(imageSize->height > 0)) return width;
  const double proportional = width * imageSize->height / imageSize->width;
  // Extreme sides can overflow the product to infinity, which would make an unusable frame.
  if (!std::isfinite(proportional)) return width;
  return std::max(width, proportional);
}

std::size_t galleryLightboxIndex(const std::vector<models::ImageGeneration>& images, const std::string& id) {
  for (std::size_t i = 0; i < images.size(); ++i) {
    if (images[i].id() == id) return i;
  }
  return 0;
}

}  // namespace zorb::imagegen
