// The geometry of the chat image gallery: two columns 4 points apart, image
// i in column i mod 2, tiles as tall as the larger of their width and the
// picture's own proportional height, and the lightbox page of a tapped
// tile. Pure functions; callable from any thread.
//
//   double w = galleryColumnWidth(390);          // 191
//   double h = galleryTileHeight(w, {300, 200}); // 191: square
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "app/models/image_generation.h"
#include "platform/ui/core/size.h"

namespace zorb::imagegen {

inline constexpr double kGallerySpacing = 4;

// Width of one column for a page of width `pageWidth`.
double galleryColumnWidth(double pageWidth);

// The positions of `count` images in each of the two columns.
struct GalleryColumns {
  std::vector<std::size_t> left;
  std::vector<std::size_t> right;
};
GalleryColumns galleryColumns(std::size_t count);

// Tile height for a picture of `imageSize` (none: no picture, a square
// tile). A picture without width or height gives a square tile too, and the
// result is never negative.
double galleryTileHeight(double tileWidth, std::optional<ui::Size> imageSize);

// The page of the first image whose identifier is `id`, or 0.
std::size_t galleryLightboxIndex(const std::vector<models::ImageGeneration>& images, const std::string& id);

}  // namespace zorb::imagegen
