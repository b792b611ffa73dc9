/*
 * Keeps a growing list of tiles matched to a section's items and lays them out two to a row. Until
 * the row is cut down, a tile's index is its item's grid position; afterwards it is the item's
 * place among the finished ones. Tiles come from the delegate, so the operations that fill them do
 * nothing until one is set. Requests from the tiles travel back through one forwarding object to
 * the same delegate.
 */
#include "app/imagegen/library/lumora_image_section_view.h"

#include <algorithm>
#include <cmath>

namespace zorb::imagegen {

// The pointer back to the row is raw because the row owns this object; tiles hold it weakly, so
// one that outlives the row finds no delegate. The delegate is looked up afresh on each event.
class LumoraImageSectionView::TileOwner final : public LumoraImageViewDelegate {
 public:
  explicit TileOwner(LumoraImageSectionView* row) : row_(row) {}
  void imageViewDidTap(LumoraImageView&, const LumoraImage& item) override {
    if (auto d = row_->delegate.lock()) d->imageSectionViewDidTapImage(item);
  }
  void imageViewDidDoubleTap(const LumoraImage& item) override {
    if (auto d = row_->delegate.lock()) d->imageSectionViewDidDoubleTapImage(item);
  }
  void loadImage(const LumoraImage& item, std::function<void(std::optional<ui::Image>)> done) override {
    auto d = row_->delegate.lock();
    // Answers before returning, with or without a delegate, so the tile's callback runs inside its
    // own configure call.
    done(d ? d->imageSectionViewLoadImage(item) : std::nullopt);
  }
  void loadVideo(const LumoraImage& item, std::function<void(std::optional<std::string>)> done) override {
    if (auto d = row_->delegate.lock()) return d->imageSectionViewLoadVideo(item, std::move(done));
    done(std::nullopt);
  }
  bool isImageLiked(const LumoraImage& item) override {
    auto d = row_->delegate.lock();
    return d && d->imageSectionViewIsImageLiked(item);
  }
  void saveImage(const LumoraImage& item, const ui::Image& picture) override {
    if (auto d = row_->delegate.lock()) d->imageSectionViewSaveImage(item, picture);
  }
  void likeImage(const LumoraImage& item) override {
    if (auto d = row_->delegate.lock()) d->imageSectionViewLikeImage(item);
  }
  void unlikeImage(const LumoraImage& item) override {
    if (auto d = row_->delegate.lock()) d->imageSectionViewUnlikeImage(item);
  }
  void makeVideo(const LumoraImage& item) override {
    if (auto d = row_->delegate.lock()) d->imageSectionViewMakeVideo(item);
  }
  void makeVideoWithMode(const LumoraImage& item, const std::string& mode) override {
    if (auto d = row_->delegate.lock()) d->imageSectionViewMakeVideoWithMode(item, mode);
  }

 private:
  LumoraImageSectionView* row_;
};

LumoraImageSectionView::LumoraImageSectionView(LumoraImageSection section)
    : section_(std::move(section)), tileOwner_(std::make_shared<TileOwner>(this)) {
  if (section_.id == -1) makeCells(section_);
}

LumoraImageSectionView::~LumoraImageSectionView() = default;

std::vector<std::shared_ptr<LumoraImageView>> LumoraImageSectionView::visibleImageCells() const {
  if (!truncated_) return cells_;
  return {cells_.begin(), cells_.begin() + static_cast<std::ptrdiff_t>(std::min(prefixSeen, cells_.size()))};
}

void LumoraImageSectionView::ensureTile(std::size_t index, LumoraImageSectionViewDelegate& owner) {
  // Fills the gaps too: position 5 in an empty row makes six tiles. An empty answer from the pool
  // ends the loop early, which is why callers check the index again before using it.
  while (cells_.size() <= index) {
    auto tile = owner.imageSectionViewDequeueImageView();
    if (!tile) return;
    tile->delegate = tileOwner_;
    addSubview(tile);
    cells_.push_back(std::move(tile));
  }
}

void LumoraImageSectionView::fill(std::size_t index, const LumoraImage& item, LumoraImageSectionViewDelegate& owner) {
  ensureTile(index, owner);
  if (index < cells_.size()) cells_[index]->configure(item, false);
}

void LumoraImageSectionView::makeCells(const LumoraImageSection& section) {
  // A truncated row keeps its old section here, since grid positions no longer match tile indexes.
  if (truncated_) return;
  section_ = section;
  auto owner = delegate.lock();
  if (!owner) return;
  if (section_.id == -1) {
    const std::size_t count = section_.images.size() + 2;
    ensureTile(cells_.size() + count - 1, *owner);
    return;
  }
  for (const LumoraImage& item : section_.images) {
    // A negative grid position names no tile.
    if (item.order < 0) continue;
    fill(static_cast<std::size_t>(item.order), item, *owner);
  }
  setNeedsLayout();
}

std::vector<LumoraImage> LumoraImageSectionView::finishedInOrder() const {
  std::vector<LumoraImage> finished;
  for (const LumoraImage& item : section_.images) {
    if (item.progress == 100) finished.push_back(item);
  }
  // Items that share a position keep their section order, so repeated calls give the same index to
  // the same item.
  std::stable_sort(finished.begin(), finished.end(),
                   [](const LumoraImage& a, const LumoraImage& b) { return a.order < b.order; });
  return finished;
}

void LumoraImageSectionView::setSection() {
  auto owner = delegate.lock();
  if (!owner) return;
  truncated_ = true;
  const std::vector<LumoraImage> finished = finishedInOrder();
  // The finished count is rounded down to whole rows: with 3 finished and 4 seen, 2 remain. A
  // smaller seen count stays as it is, odd or even.
  prefixSeen = std::min(prefixSeen, finished.size() / 2 * 2);
  for (std::size_t i = 0; i < prefixSeen; ++i) fill(i, finished[i], *owner);
  // Surplus tiles leave the view tree before the list forgets them; otherwise the parent would go
  // on showing them.
  for (std::size_t i = prefixSeen; i < cells_.size(); ++i) cells_[i]->removeFromSuperview();
  if (cells_.size() > prefixSeen) cells_.resize(prefixSeen);
  setNeedsLayout();
}

void LumoraImageSectionView::updateSection() {
  auto owner = delegate.lock();
  if (!owner) return;
  // Tiles that already have a picture are not configured again, so repeated updates start no new
  // loads for them.
  auto fillMissing = [&](std::size_t index, const LumoraImage& item) {
    ensureTile(index, *owner);
    if (index < cells_.size() && !cells_[index]->imageView()->image()) cells_[index]->configure(item, false);
  };
  if (truncated_) {
    const std::vector<LumoraImage> finished = finishedInOrder();
    for (std::size_t i = 0; i < finished.size() && i < prefixSeen; ++i) fillMissing(i, finished[i]);
    return;
  }
  for (const LumoraImage& item : section_.images) {
    if (item.order >= 0) fillMissing(static_cast<std::size_t>(item.order), item);
  }
}

ui::Size LumoraImageSectionView::sizeThatFits(ui::Size size) const {
  // As tall as the rows its tiles lie in: the placeholder's two extra tiles
  // (or a tile for a position no item names) make a row more than its
  // items would, and a row left out of its height takes no touches.
  const std::size_t n = truncated_ ? prefixSeen : std::max(section_.images.size(), cells_.size());
  // Five tiles at width 390 take three rows of 292.5, or 877.5 in all.
  const double rows = std::ceil(static_cast<double>(n) / 2);
  return {size.width, rows * (size.width / 2) / (2.0 / 3.0)};
}

void LumoraImageSectionView::layoutSubviews() {
  View::layoutSubviews();
  const double half = bounds().width() / 2;
  double top = 0;
  const auto shown = visibleImageCells();
  for (std::size_t i = 0; i < shown.size(); ++i) {
    const double height = half / (2.0 / 3.0);
    shown[i]->setFrame({i % 2 == 0 ? 0 : half, top, half, height});
    // The top moves down after the right-hand tile, so a lone last tile sits on the left.
    if (i % 2 == 1) top += height;
  }
}

}  // namespace zorb::imagegen
