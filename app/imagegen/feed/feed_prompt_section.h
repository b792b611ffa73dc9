// The prompt sections of the feed with their image rows and media tiles, as
// far as the feed screen drives them.
//
// The feed's record of each section: prompt, header text, rows,
// truncation, placeholder row, tiles with their item, like and player
// state. What the user sees is the section's view, made above this folder
// by `FeedSectionViews` (the viewer's prompt section with its header, the
// library's rows and tiles) and brought in step with the record; it
// measures the section and follows the scroll. Where no views are handed in
// (the feed's own tests and pictures) the record stands in for the view: it
// measures itself as a grid of three columns and the feed draws it plainly.
//
// Threading: main loop only. Ownership: the feed holds its sections; tiles
// are shared between rows and the feed's pool.
//
//   FeedPromptSection section(prompt, /*addPlaceholderViews=*/true);
//   section.addImageSection(imageSection, pool);
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/models/imagegen/lumora_image_section.h"

namespace zorb::ui {
class View;
}

namespace zorb::imagegen {

class FeedPromptSection;

// The view of one section, made above this folder.
class FeedSectionView {
 public:
  virtual ~FeedSectionView() = default;
  virtual std::shared_ptr<ui::View> view() const = 0;
  // Brings the view in step with the section: header text, rows and their
  // items, truncation.
  virtual void update(const FeedPromptSection& section) = 0;
  virtual double fittingHeight(double width) = 0;
  // The visible part of the scroll view, from the section's top.
  virtual void updateLayoutForScroll(double top, double height) = 0;
  virtual void endEditing() = 0;
};

// What a section's view tells the feed.
struct FeedSectionCalls {
  // A tile whose picture loaded was tapped.
  std::function<void(const LumoraImage& item)> didSelectImage;
  // The header's delete.
  std::function<void()> didTapDelete;
};

// Makes the sections' views; none: the feed draws its records itself.
struct FeedSectionViews {
  std::function<std::shared_ptr<FeedSectionView>(const FeedPromptSection& section, FeedSectionCalls calls)> make;
  explicit operator bool() const { return static_cast<bool>(make); }
};

// One media tile (stand-in for `LumoraImageView`).
struct FeedTile {
  std::optional<LumoraImage> image;
  bool isLiked = false;
  // A tile with a video has a player; `playing` is its state.
  bool hasPlayer = false;
  bool playing = false;
  int configureCount = 0;

  void configure(const LumoraImage& item);
  // Clears picture, heart and player, for reuse.
  void resetContent();
  void animateHeart(bool liked) { isLiked = liked; }
};

// Where rows take tiles from and give them back to (the feed's pool).
class FeedTileSource {
 public:
  virtual ~FeedTileSource() = default;
  virtual std::shared_ptr<FeedTile> dequeueImageView() = 0;
  virtual void recycleImageView(std::shared_ptr<FeedTile> tile) = 0;
};

// One row of tiles (stand-in for `LumoraImageSectionView`).
struct FeedImageRow {
  LumoraImageSection imageSection;
  std::vector<std::shared_ptr<FeedTile>> imageCells;
  // How many tiles the row keeps when truncated.
  int prefixSeen = 0;
  bool isTruncated = false;

  // The truncated form: `prefixSeen` lowered to the largest even number not
  // above the finished items (progress 100) when smaller, tiles rebuilt
  // from the first `prefixSeen` finished items.
  void setSection(FeedTileSource& tiles);
  // Applies the section's items to the existing tiles, adding or giving back
  // tiles so that there is one per item (truncated: per kept item).
  void updateSection(FeedTileSource& tiles);
};

// One prompt with its header and rows (stand-in for `LumoraPromptSection`).
class FeedPromptSection {
 public:
  static constexpr int kPlaceholderCount = 6;
  static constexpr double kHeaderHeight = 52;

  FeedPromptSection(LumoraPrompt prompt, bool addPlaceholderViews);

  LumoraPrompt prompt;
  // The header's text (`LumoraPromptBreakView.updatePromptText`).
  std::string headerText;
  std::vector<FeedImageRow> imageSections;
  bool isTruncated = false;
  bool isInitialFeed = false;
  bool hasPlaceholderRow = false;
  bool isEditing = false;
  // In the scroll view; a removed section is detached.
  bool attached = false;
  double alpha = 1;
  double topCornerRadius = 0;
  // Frame in the scroll view's content.
  double x = 0, y = 0, width = 0, height = 0;
  int scrollUpdates = 0;

  // Updates the header, then the row with the section's id or a new row.
  void addImageSection(const LumoraImageSection& section, FeedTileSource& tiles);
  void updatePromptText(const LumoraPrompt& p) {
    prompt = p;
    headerText = p.prompt;
  }
  void endEditing();
  void updateLayoutForScroll(double visibleTop, double visibleHeight);
  int tileCount() const;
  // Height for a width: the view's, else header, tile rows of three (tiles
  // 2:3) and placeholders.
  double fittingHeight(double width) const;

  // What shows the section; none: the record itself.
  std::shared_ptr<FeedSectionView> sectionView;
};

}  // namespace zorb::imagegen
