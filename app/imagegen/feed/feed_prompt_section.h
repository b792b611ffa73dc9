// The prompt sections of the feed with their image rows and media tiles, as
// far as the feed screen drives them.
//
// Stand-ins until the viewer's `LumoraPromptSection` and the library's
// `LumoraImageSectionView` and `LumoraImageView` land: they hold only the
// members the feed reads and calls (prompt, header text, rows, truncation,
// placeholder row, tiles with their item, like and player state) and
// measure themselves with a plain grid of three columns. The real views
// replace them behind the same members.
//
// Threading: main loop only. Ownership: the feed holds its sections; tiles
// are shared between rows and the feed's pool.
//
//   FeedPromptSection section(prompt, /*addPlaceholderViews=*/true);
//   section.addImageSection(imageSection, pool);
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/imagegen/model/lumora_image_section.h"

namespace zorb::imagegen {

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
  void endEditing() { isEditing = false; }
  void updateLayoutForScroll(double /*visibleTop*/, double /*visibleHeight*/) { ++scrollUpdates; }
  int tileCount() const;
  // Height for a width: header, tile rows of three (tiles 2:3), placeholders.
  double fittingHeight(double width) const;
};

}  // namespace zorb::imagegen
