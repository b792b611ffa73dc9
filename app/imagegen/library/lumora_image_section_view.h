// LumoraImageSectionView: the tiles of one image section in two columns, as
// a prompt section of the feed or the viewer stacks them under its prompt.
// Tiles come from the owner's reuse pool as items arrive and are filled in
// place; the owner can cut the row down (truncate) to the finished tiles
// the user has seen, after which the row shows at most that many, in
// finished order, and only fills missing pictures. Every tile event goes
// to the delegate; without one nothing is created and events are dropped.
//
// Lives on the main loop. The delegate is held weakly.
//
//   auto row = std::make_shared<LumoraImageSectionView>(section);
//   row->delegate = promptSection;
//   row->makeCells(section);
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/imagegen/library/lumora_image_view.h"
#include "app/models/imagegen/lumora_image_section.h"

namespace zorb::imagegen {

// The operations the rows' tile events end in (the prompt section's).
class LumoraImageSectionViewDelegate {
 public:
  virtual ~LumoraImageSectionViewDelegate() = default;
  virtual void imageSectionViewDidTapImage(const LumoraImage& item) = 0;
  virtual void imageSectionViewDidDoubleTapImage(const LumoraImage&) {}
  // A tile from the owner's pool, or a new one.
  virtual std::shared_ptr<LumoraImageView> imageSectionViewDequeueImageView() = 0;
  // The item's picture when it is at hand.
  virtual std::optional<ui::Image> imageSectionViewLoadImage(const LumoraImage& item) = 0;
  virtual void imageSectionViewLoadVideo(const LumoraImage&, std::function<void(std::optional<std::string>)> done) {
    done(std::nullopt);
  }
  virtual bool imageSectionViewIsImageLiked(const LumoraImage& item) = 0;
  virtual void imageSectionViewLikeImage(const LumoraImage&) {}
  virtual void imageSectionViewUnlikeImage(const LumoraImage& item) = 0;
  virtual void imageSectionViewSaveImage(const LumoraImage&, const ui::Image&) {}
  virtual void imageSectionViewMakeVideo(const LumoraImage&) {}
  virtual void imageSectionViewMakeVideoWithMode(const LumoraImage&, const std::string&) {}
};

class LumoraImageSectionView : public ui::View {
 public:
  explicit LumoraImageSectionView(LumoraImageSection section);
  ~LumoraImageSectionView() override;
  std::string className() const override { return "LumoraImageSectionView"; }

  std::weak_ptr<LumoraImageSectionViewDelegate> delegate;
  // How many tiles from the start the user has seen (kept by the owner).
  std::size_t prefixSeen = 0;

  const LumoraImageSection& imageSection() const { return section_; }
  // The section's items, for an owner that follows streamed changes of them.
  LumoraImageSection& mutableImageSection() { return section_; }
  const std::vector<std::shared_ptr<LumoraImageView>>& imageCells() const { return cells_; }
  // Hands the tiles out (for reuse elsewhere); the row then holds none and
  // makes them again when refreshed.
  std::vector<std::shared_ptr<LumoraImageView>> takeImageCells() { return std::exchange(cells_, {}); }
  bool isTruncated() const { return truncated_; }
  // The tiles shown: the first `prefixSeen` once truncated.
  std::vector<std::shared_ptr<LumoraImageView>> visibleImageCells() const;

  // Takes a new or changed section and builds or fills its tiles.
  void makeCells(const LumoraImageSection& section);
  // Truncates to the finished tiles already seen.
  void setSection();
  // Fills tiles that show no picture yet.
  void updateSection();

  ui::Size sizeThatFits(ui::Size size) const override;
  void layoutSubviews() override;

 private:
  void ensureTile(std::size_t index, LumoraImageSectionViewDelegate& owner);
  void fill(std::size_t index, const LumoraImage& item, LumoraImageSectionViewDelegate& owner);
  std::vector<LumoraImage> finishedInOrder() const;

  class TileOwner;
  LumoraImageSection section_;
  // Forwards the tiles' requests to the delegate; it goes with the row.
  std::shared_ptr<TileOwner> tileOwner_;
  std::vector<std::shared_ptr<LumoraImageView>> cells_;
  bool truncated_ = false;
};

}  // namespace zorb::imagegen
