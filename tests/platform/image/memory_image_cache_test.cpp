#include "platform/image/memory_image_cache.h"

#include <gtest/gtest.h>

namespace zorb::image {
namespace {

// An image of `pixels` pixels: 4 bytes each.
ui::Image pictureOfPixels(int pixels) { return ui::Image::fromPixels(ui::PixelBuffer(pixels, 1)); }

TEST(MemoryImageCacheTest, EvictsTheLeastRecentlyUsedUntilTheBytesFit) {
  MemoryImageCache cache(100);
  cache.insert("a", pictureOfPixels(10));  // 40 bytes
  cache.insert("b", pictureOfPixels(10));
  EXPECT_TRUE(cache.find("a"));  // a is now the most recent
  cache.insert("c", pictureOfPixels(5));  // 100 in all: fits exactly
  EXPECT_EQ(cache.totalBytes(), 100u);
  cache.insert("d", pictureOfPixels(5));  // b goes, being least recent
  EXPECT_FALSE(cache.find("b"));
  EXPECT_TRUE(cache.find("a"));
  EXPECT_TRUE(cache.find("c"));
  EXPECT_TRUE(cache.find("d"));
  EXPECT_EQ(cache.totalBytes(), 80u);

  cache.insert("a", pictureOfPixels(2));  // replacing counts the new size only
  EXPECT_EQ(cache.totalBytes(), 48u);
  EXPECT_EQ(cache.find("a")->pixels()->width, 2);
}

TEST(MemoryImageCacheTest, APictureOverTheWholeBoundIsNotKeptAndEvictsNothing) {
  MemoryImageCache cache(100);
  cache.insert("a", pictureOfPixels(10));
  cache.insert("huge", pictureOfPixels(26));
  EXPECT_FALSE(cache.find("huge"));
  EXPECT_TRUE(cache.find("a"));
  EXPECT_EQ(cache.totalBytes(), 40u);
}

}  // namespace
}  // namespace zorb::image
