// The geometry of the saved-media library: two columns of 2:3 tiles with no
// gaps, newest first; the window of tiles built around the viewport; the
// key each tile is filed under; and the rule for asking for the next page.
// Pure functions; callable from any thread.
//
//   LibraryGrid grid{390};
//   auto [first, last] = *grid.window(count, offset, viewportHeight);
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <utility>

#include "app/models/imagegen/lumora_image.h"
#include "platform/ui/core/rect.h"

namespace zorb::imagegen {

struct LibraryGrid {
  static constexpr int kItemsPerRow = 2;
  static constexpr double kItemSpacing = 0;
  static constexpr double kAspectRatio = 2.0 / 3.0;
  // Points built beyond the viewport above and below.
  static constexpr double kWindowMargin = 150;
  // A page is asked for when the viewport's bottom is this many tiles from the end.
  static constexpr std::size_t kLoadMoreTiles = 20;

  double width = 0;

  double cellWidth() const { return width / kItemsPerRow; }
  double cellHeight() const { return cellWidth() / kAspectRatio; }
  double contentHeight(std::size_t count) const;
  // Grid index j (newest first).
  ui::Rect frame(std::size_t j) const;
  // First and last grid index to build; none when the window is empty.
  std::optional<std::pair<std::size_t, std::size_t>> window(std::size_t count, double offset, double height) const;
  // Whether a scroll to `offset` asks for the next page.
  bool shouldLoadMore(std::size_t count, double offset, double height, bool isLoadingMore,
                      double lastLoadMoreOffset) const;
};

// The key of the tile that shows `item`: its job id without an image URL,
// else the image URL and the job id, and the post id when it has one.
std::string libraryTileKey(const LumoraImage& item);

}  // namespace zorb::imagegen
