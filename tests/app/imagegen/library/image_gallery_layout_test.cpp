// The chat gallery's geometry: alternating columns, the height rule with
// its guarded cases, and the lightbox page of a tapped tile.
#include "app/imagegen/library/image_gallery_layout.h"

#include <gtest/gtest.h>

#include <limits>

namespace zorb::imagegen {
namespace {

// Even indexes go left and odd ones right, so an odd count leaves the extra image on the left. Two
// columns of 191 take 382 of the 390 points and leave 8 for spacing.
TEST(ImageGalleryLayoutTest, ImagesAlternateBetweenTwoColumns) {
  auto five = galleryColumns(5);
  EXPECT_EQ(five.left, (std::vector<std::size_t>{0, 2, 4}));
  EXPECT_EQ(five.right, (std::vector<std::size_t>{1, 3}));
  auto one = galleryColumns(1);
  EXPECT_EQ(one.left, std::vector<std::size_t>{0});
  EXPECT_TRUE(one.right.empty());
  EXPECT_EQ(galleryColumnWidth(390), 191);
}

// A 200 by 300 image at width 150 becomes 150 * 300 / 200 = 225 high. A 300 by 200 one would come
// to 100 but is raised to the square's 150. Unusable sizes also end as squares, so no infinite or
// NaN height reaches the layout.
TEST(ImageGalleryLayoutTest, TileHeightRule) {
  static const struct {
    const char* name;
    std::optional<ui::Size> image;
    double height;
  } cases[] = {
      {"landscape: square", ui::Size{300, 200}, 150},
      {"portrait: own proportions", ui::Size{200, 300}, 225},
      {"loading or failed: square", std::nullopt, 150},
      {"zero width: square, not endless", ui::Size{0, 300}, 150},
      {"zero height: square", ui::Size{300, 0}, 150},
      {"not a number: square", ui::Size{std::numeric_limits<double>::quiet_NaN(), 10}, 150},
  };
  for (const auto& c : cases) EXPECT_EQ(galleryTileHeight(150, c.image), c.height) << c.name;
}

// The key is the conversation ID followed directly by the image URL. Two images share this key and
// the earlier one wins. An unknown key also gives 0, so the result alone does not tell a miss from
// the first image.
TEST(ImageGalleryLayoutTest, LightboxOpensAtTheFirstMatchingImage) {
  std::vector<models::ImageGeneration> images = {
      {.conversationID = "c1", .imageURL = "https://i/1"},
      {.conversationID = "c1", .imageURL = "https://i/2"},
      {.conversationID = "c1", .imageURL = "https://i/2"},
  };
  EXPECT_EQ(galleryLightboxIndex(images, "c1https://i/2"), 1u);
  EXPECT_EQ(galleryLightboxIndex(images, "gone"), 0u);
}

}  // namespace
}  // namespace zorb::imagegen
