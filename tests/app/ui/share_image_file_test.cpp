/*
 * Checks how a shared picture is named and stored: the date text for a given time and UTC offset,
 * then two files written for the same second and decoded again to see that neither replaced the
 * other.
 */
#include "app/ui/share_image_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/ui/core/image_codec.h"

namespace zorb::appui {
namespace {

namespace fs = std::filesystem;

TEST(ShareImageFileTest, DateTextFollowsTheFixedPattern) {
  // 2025-01-31 16:05:09 UTC.
  const auto when = foundation::Date::fromUnixSeconds(1738339509);
  EXPECT_EQ(shareImageDateText(when, 0), "2025-01-31 at 4.05.09 PM");
  // The offset is in seconds. Going back 17 hours from 16:05 crosses midnight, so the date changes
  // too.
  EXPECT_EQ(shareImageDateText(when, -17 * 3600), "2025-01-30 at 11.05.09 PM");
  // Midnight reads as 12, not 0.
  EXPECT_EQ(shareImageDateText(foundation::Date::fromUnixSeconds(1738281600), 0), "2025-01-31 at 12.00.00 AM");
}

TEST(ShareImageFileTest, TwoSharesInOneSecondKeepTheirOwnFiles) {
  const fs::path tmp = fs::temp_directory_path() / "share-image-file-test";
  // Clears what an earlier, interrupted run may have left behind.
  fs::remove_all(tmp);
  // The widths differ, so the decoded width tells which picture a file holds.
  ui::PixelBuffer red(2, 2), blue(3, 1);
  for (std::size_t i = 0; i < red.rgba.size(); i += 4) red.rgba[i] = red.rgba[i + 3] = 255;
  for (std::size_t i = 0; i < blue.rgba.size(); i += 4) blue.rgba[i + 2] = blue.rgba[i + 3] = 255;
  const auto when = foundation::Date::fromUnixSeconds(1738339509);
  auto first = writeImageToTemporaryFile(ui::Image::fromPixels(red), tmp, when);
  auto second = writeImageToTemporaryFile(ui::Image::fromPixels(blue), tmp, when);
  ASSERT_TRUE(first && second);
  EXPECT_NE(*first, *second);
  EXPECT_EQ(first->filename(), "Zorb Image 2025-01-31 at 4.05.09 PM.png");
  // Equal names but different paths: the files are kept apart by their directories.
  EXPECT_EQ(second->filename(), first->filename());
  // Both files still hold their own picture.
  auto read = [](const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    return ui::decodePixels(bytes);
  };
  auto a = read(*first);
  auto b = read(*second);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->width, 2);
  EXPECT_EQ(b->width, 3);
  fs::remove_all(tmp);

  // An image without pixels gives no path.
  EXPECT_FALSE(writeImageToTemporaryFile(ui::Image(), tmp, when));
}

}  // namespace
}  // namespace zorb::appui
