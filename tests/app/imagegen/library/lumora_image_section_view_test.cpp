// The section row: tiles made as items arrive (the placeholder's two
// extra), truncation to the seen finished tiles, filling only missing
// pictures, its fitting height (as many rows as its tiles lie in), and
// nothing without a delegate.
#include "app/imagegen/library/lumora_image_section_view.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zorb::imagegen {
namespace {

// Stands in for the screen that owns the row. It answers each call at once, so a test can check
// the outcome on the next line, and it counts tiles and loads.
struct SectionOwner : LumoraImageSectionViewDelegate {
  ui::ManualTimeline clock;
  // The initialiser takes the address of the clock, which is therefore declared above it and
  // constructed first.
  std::shared_ptr<MediaTileServices> services = [this] {
    auto s = std::make_shared<MediaTileServices>();
    s->timeline = &clock;
    return s;
  }();
  int dequeued = 0;
  int loads = 0;
  std::vector<std::string> tapped;
  std::vector<std::string> made;
  std::shared_ptr<LumoraImageView> imageSectionViewDequeueImageView() override {
    ++dequeued;
    return std::make_shared<LumoraImageView>(services, nullptr);
  }
  std::optional<ui::Image> imageSectionViewLoadImage(const LumoraImage&) override {
    ++loads;
    return ui::Image::named("zorb-play", {10, 10});
  }
  void imageSectionViewDidTapImage(const LumoraImage& sectionItem) override { tapped.push_back(sectionItem.jobId); }
  bool imageSectionViewIsImageLiked(const LumoraImage&) override { return false; }
  void imageSectionViewUnlikeImage(const LumoraImage&) override {}
  void imageSectionViewMakeVideo(const LumoraImage& sectionItem) override { made.push_back(sectionItem.jobId); }
};

// The order is the item's position in the row, and the job id is made from it, as in j0 or j9, so
// a recorded tap names its tile. At progress 100 the item counts as finished.
LumoraImage sectionItem(std::int64_t order, double progress = 100, std::string job = "j") {
  LumoraImage i;
  i.order = order;
  i.progress = progress;
  i.jobId = job + std::to_string(order);
  i.imageURL = "https://i/" + i.jobId;
  return i;
}

LumoraImageSection section(std::int64_t id, std::vector<LumoraImage> images) { return {id, std::move(images), {}}; }

TEST(LumoraImageSectionViewTest, TilesAsItemsArrive) {
  auto owner = std::make_shared<SectionOwner>();
  LumoraImageSectionView placeholder(section(-1, {}));
  EXPECT_TRUE(placeholder.imageCells().empty()) << "no delegate, no tiles";
  placeholder.delegate = owner;
  // The id −1 marks the placeholder section. It gets two tiles more than it has items, so even an
  // empty one shows a row.
  placeholder.makeCells(section(-1, {}));
  EXPECT_EQ(placeholder.imageCells().size(), 2u);
  EXPECT_FALSE(placeholder.imageCells()[0]->image()) << "placeholder tiles stay unconfigured";
  // A width of 300 gives two tiles of 150 to a row, and a tile is half as tall again as it is
  // wide: 225.
  EXPECT_EQ(placeholder.sizeThatFits({300, 0}).height, 225) << "the placeholder's row of two extra tiles";
  LumoraImageSectionView pulsing(section(-1, {sectionItem(0), sectionItem(1), sectionItem(2), sectionItem(3)}));
  pulsing.delegate = owner;
  pulsing.makeCells(section(-1, {sectionItem(0), sectionItem(1), sectionItem(2), sectionItem(3)}));
  ASSERT_EQ(pulsing.imageCells().size(), 6u);
  EXPECT_EQ(pulsing.sizeThatFits({300, 0}).height, 675) << "four items and two extra tiles: three rows of 225";
  pulsing.setFrame({0, 0, 300, 675});
  pulsing.layoutIfNeeded();
  EXPECT_TRUE(pulsing.bounds().contains(pulsing.imageCells().back()->frame())) << "the last row lies in the row's bounds";

  LumoraImageSectionView row(section(7, {}));
  row.delegate = owner;
  // The number of items decides how many tiles are made, and the order decides which tile an item
  // fills. Orders 0 and 2 fill the first and third, while −1 matches no tile and leaves the second
  // without a picture.
  row.makeCells(section(7, {sectionItem(0), sectionItem(2), sectionItem(-1)}));
  ASSERT_EQ(row.imageCells().size(), 3u);
  EXPECT_TRUE(row.imageCells()[0]->image());
  EXPECT_FALSE(row.imageCells()[1]->image()) << "no item names position 1";
  EXPECT_EQ(row.sizeThatFits({300, 0}).height, 450) << "three items: two rows of 225";
}

TEST(LumoraImageSectionViewTest, TruncationKeepsTheSeenFinishedTiles) {
  // The kept number exceeds neither the finished nor the seen tiles. Of 5 finished with 6 seen, 4
  // stay; of 3 finished with 1 seen, 1 stays; with none finished nothing stays, however many were
  // seen.
  static const struct {
    std::size_t finished;
    std::size_t prefixSeen;
    std::size_t kept;
  } cases[] = {{5, 6, 4}, {3, 1, 1}, {0, 4, 0}};
  for (const auto& c : cases) {
    auto owner = std::make_shared<SectionOwner>();
    std::vector<LumoraImage> items;
    // The finished items come first, as a leading run. The others stand at 99.9 to show that
    // anything short of 100 is unfinished.
    for (std::size_t i = 0; i < 6; ++i) items.push_back(sectionItem(static_cast<std::int64_t>(i), i < c.finished ? 100 : 99.9));
    LumoraImageSectionView row(section(1, items));
    row.delegate = owner;
    row.makeCells(section(1, items));
    // The seen count has to be set first, because setSection reads it when it cuts the row.
    row.prefixSeen = c.prefixSeen;
    row.setSection();
    EXPECT_EQ(row.imageCells().size(), c.kept) << c.finished << "/" << c.prefixSeen;
    EXPECT_TRUE(row.isTruncated());
    row.makeCells(section(1, {sectionItem(9)}));
    EXPECT_EQ(row.imageCells().size(), c.kept) << "a truncated row ignores new items";
    // Dividing by 2.0 rounds a half-filled row up: 4 tiles give 450, 1 tile gives 225 and none
    // give 0.
    EXPECT_EQ(row.sizeThatFits({300, 0}).height, std::ceil(c.kept / 2.0) * 225);
  }
}

TEST(LumoraImageSectionViewTest, UpdateFillsOnlyMissingPicturesAndTapsReachTheOwner) {
  auto owner = std::make_shared<SectionOwner>();
  LumoraImageSectionView row(section(1, {}));
  row.delegate = owner;
  row.makeCells(section(1, {sectionItem(0), sectionItem(1)}));
  // Making the two tiles has already loaded pictures, so the check compares with this count and
  // not with 0.
  const int before = owner->loads;
  // Empties one tile and leaves its neighbour filled, so the update has exactly one picture to
  // fetch.
  row.imageCells()[1]->resetContent();
  row.updateSection();
  EXPECT_EQ(owner->loads, before + 1) << "only the tile without a picture is filled";
  EXPECT_TRUE(row.imageCells()[1]->imageView()->image());
  row.imageCells()[0]->handleTap();
  EXPECT_EQ(owner->tapped, std::vector<std::string>{"j0"});
  row.imageCells()[1]->didTapVideoButton();
  EXPECT_EQ(owner->made, std::vector<std::string>{"j1"}) << "the pill's request reaches the owner";
  owner.reset();
  row.imageCells()[0]->handleTap();  // dropped without a delegate
  row.setFrame({0, 0, 300, 450});
  row.layoutIfNeeded();
  // The second tile starts at half of the 300 point width and lies in the first row.
  EXPECT_EQ(row.imageCells()[1]->frame(), (ui::Rect{150, 0, 150, 225}));
}

}  // namespace
}  // namespace zorb::imagegen
