// The chat image gallery page: a translucent "Images" title bar over a
// two-column grid of rounded tiles (image i in column i mod 2, 4 points
// apart), each as tall as the height rule gives; loading and failed tiles
// are square. Tapping a tile opens the lightbox at the first image with the
// tile's identifier.
//
// Declarative node; built on the main loop. `tileFor` says what a tile
// shows (its loaded or cached picture, or loading, or failed).
//
//   Node page = ImageGalleryView(images, tileFor, [&](std::size_t index) { openLightbox(index); });
#pragma once

#include <functional>
#include <vector>

#include "app/models/image_generation.h"
#include "platform/ui/core/image.h"
#include "platform/ui/declarative/node.h"

namespace zorb::imagegen {

struct GalleryTile {
  enum class State { loading, failed, loaded };
  State state = State::loading;
  ui::Image picture;
};

ui::Node ImageGalleryView(std::vector<models::ImageGeneration> images,
                          std::function<GalleryTile(const models::ImageGeneration&)> tileFor,
                          std::function<void(std::size_t index)> openLightbox);

}  // namespace zorb::imagegen
