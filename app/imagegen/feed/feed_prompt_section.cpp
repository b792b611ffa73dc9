/*
 * Keeps the tiles of each row matched to the items of its image section. addImageSection finds or
 * creates the row and calls updateSection, which picks the items to show and leaves it to fitTiles
 * to borrow, return and configure tiles. A truncated row shows only finished items, at most
 * prefixSeen of them.
 */
#include "app/imagegen/feed/feed_prompt_section.h"

#include <algorithm>
#include <cmath>

namespace zorb::imagegen {

void FeedTile::configure(const LumoraImage& item) {
  image = item;
  hasPlayer = item.videoURL.has_value();
  ++configureCount;
}

void FeedTile::resetContent() {
  image.reset();
  isLiked = false;
  hasPlayer = false;
  playing = false;
}

namespace {

void fitTiles(std::vector<std::shared_ptr<FeedTile>>& cells, const std::vector<LumoraImage>& items,
              FeedTileSource& tiles) {
  // Surplus tiles go back from the end, so the remaining ones keep their positions and need
  // configuring only where their item changed.
  while (cells.size() > items.size()) {
    tiles.recycleImageView(cells.back());
    cells.pop_back();
  }
  while (cells.size() < items.size()) cells.push_back(tiles.dequeueImageView());
  for (std::size_t i = 0; i < items.size(); ++i) {
    // videoURL is compared on its own, so a changed video reconfigures the tile whatever item
    // equality covers.
    if (!cells[i]->image || !(*cells[i]->image == items[i]) || cells[i]->image->videoURL != items[i].videoURL) {
      cells[i]->configure(items[i]);
    }
  }
}

std::vector<LumoraImage> finishedItems(const LumoraImageSection& section) {
  std::vector<LumoraImage> out;
  for (const auto& item : section.images) {
    if (item.progress >= 100) out.push_back(item);
  }
  return out;
}

}  // namespace

void FeedImageRow::setSection(FeedTileSource& tiles) {
  isTruncated = true;
  auto finished = finishedItems(imageSection);
  // Integer division rounds down to an even number: 7 finished items give 6. A prefixSeen of 10 is
  // then lowered to 6, while a prefixSeen of 3 stays and keeps three tiles.
  const int evenFinished = static_cast<int>(finished.size()) / 2 * 2;
  if (evenFinished < prefixSeen) prefixSeen = evenFinished;
  finished.resize(std::min<std::size_t>(finished.size(), static_cast<std::size_t>(std::max(prefixSeen, 0))));
  fitTiles(imageCells, finished, tiles);
}

void FeedImageRow::updateSection(FeedTileSource& tiles) {
  if (!isTruncated) {
    fitTiles(imageCells, imageSection.images, tiles);
    return;
  }
  // Unlike setSection, this leaves prefixSeen alone, so tiles can return: with prefixSeen 6 and 4
  // finished items the row has 4 tiles, and 6 once two more finish.
  auto finished = finishedItems(imageSection);
  finished.resize(std::min<std::size_t>(finished.size(), static_cast<std::size_t>(std::max(prefixSeen, 0))));
  fitTiles(imageCells, finished, tiles);
}

FeedPromptSection::FeedPromptSection(LumoraPrompt p, bool addPlaceholderViews)
    : prompt(std::move(p)), headerText(prompt.prompt), hasPlaceholderRow(addPlaceholderViews) {}

void FeedPromptSection::addImageSection(const LumoraImageSection& section, FeedTileSource& tiles) {
  updatePromptText(section.prompt);
  for (auto& row : imageSections) {
    if (row.imageSection.id == section.id) {
      row.imageSection = section;
      row.updateSection(tiles);
      return;
    }
  }
  // A new row starts untruncated, so unfinished items get tiles as well.
  FeedImageRow row;
  row.imageSection = section;
  row.updateSection(tiles);
  imageSections.push_back(std::move(row));
}

int FeedPromptSection::tileCount() const {
  int count = 0;
  for (const auto& row : imageSections) count += static_cast<int>(row.imageCells.size());
  return count;
}

void FeedPromptSection::endEditing() {
  isEditing = false;
  if (sectionView) sectionView->endEditing();
}

void FeedPromptSection::updateLayoutForScroll(double visibleTop, double visibleHeight) {
  ++scrollUpdates;
  if (sectionView) sectionView->updateLayoutForScroll(visibleTop, visibleHeight);
}

double FeedPromptSection::fittingHeight(double w) const {
  if (sectionView) {
    // The view must take over the current record before it measures, or the height would belong to
    // older content.
    sectionView->update(*this);
    return sectionView->fittingHeight(w);
  }
  // At width 300 a tile is 150 high; 7 tiles fill 3 rows (450), and with the header (52) and 6
  // placeholders (300) the height is 802.
  const double tileHeight = w / 3 * 1.5;
  double h = kHeaderHeight;
  for (const auto& row : imageSections) h += std::ceil(static_cast<double>(row.imageCells.size()) / 3) * tileHeight;
  if (hasPlaceholderRow) h += std::ceil(kPlaceholderCount / 3.0) * tileHeight;
  return h;
}

}  // namespace zorb::imagegen
