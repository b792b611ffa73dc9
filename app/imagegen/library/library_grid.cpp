/*
 * Computes where library tiles lie, which of them to build and when to ask for more, all from the
 * width and item count. Row and tile numbers convert by a factor of two, matching two columns; a
 * zero width builds nothing and loads nothing.
 */
#include "app/imagegen/library/library_grid.h"

#include <algorithm>
#include <cmath>


namespace zorb::imagegen {

double LibraryGrid::contentHeight(std::size_t count) const {
  const auto rows = static_cast<double>((count + kItemsPerRow - 1) / kItemsPerRow);
  if (rows == 0) return 0;
  return rows * cellHeight() + (rows - 1) * kItemSpacing;
}

ui::Rect LibraryGrid::frame(std::size_t j) const {
  return {(cellWidth() + kItemSpacing) * static_cast<double>(j % kItemsPerRow),
          (cellHeight() + kItemSpacing) * static_cast<double>(j / kItemsPerRow), cellWidth(), cellHeight()};
}

std::optional<std::pair<std::size_t, std::size_t>> LibraryGrid::window(std::size_t count, double offset,
                                                                       double height) const {
  // At width 390 a row is 292.5 high; offset 1000 and height 800 give rows 2 to 6, and the extra
  // row below makes that tiles 4 to 15. Near the top at least ten tiles are built.
  const double pitch = cellHeight() + kItemSpacing;
  if (count == 0 || !(cellHeight() > 0)) return std::nullopt;
  const auto firstRow = static_cast<long long>(std::floor((offset - kWindowMargin) / pitch));
  const auto lastRow = static_cast<long long>(std::floor((offset - kWindowMargin + height + 2 * kWindowMargin) / pitch));
  const long long first = std::max(firstRow, 0LL) * 2;
  const long long last = std::min(2 * (std::max(lastRow, 3LL) + 2) - 1, static_cast<long long>(count) - 1);
  if (first > last) return std::nullopt;
  return std::pair<std::size_t, std::size_t>{static_cast<std::size_t>(first), static_cast<std::size_t>(last)};
}

bool LibraryGrid::shouldLoadMore(std::size_t count, double offset, double height, bool isLoadingMore,
                                 double lastLoadMoreOffset) const {
  if (!(cellHeight() > 0) || count == 0 || isLoadingMore || !(offset > lastLoadMoreOffset)) return false;
  const double rowsReached = std::ceil((offset + height) / cellHeight());
  // Compared as doubles, so a count under 20 goes negative instead of wrapping round.
  return rowsReached * 2 >= static_cast<double>(count) - static_cast<double>(kLoadMoreTiles);
}

std::string libraryTileKey(const LumoraImage& item) {
  if (!item.imageURL) return item.jobId;
  std::string key = *item.imageURL + "_" + item.jobId;
  if (item.associatedPost) key += "_" + *item.associatedPostID();
  return key;
}

}  // namespace zorb::imagegen
