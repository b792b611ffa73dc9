/*
 * Checks that a FeedPreviewURL equals another only when the id, the kind of content and the
 * content itself agree.
 */
#include "app/models/imagegen/feed_preview_url.h"

#include <gtest/gtest.h>

namespace zorb::imagegen {
namespace {

TEST(FeedPreviewURLTest, EqualByIdAndContentCase) {
  auto picture = std::make_shared<models::PlatformImage>();
  FeedPreviewURL image{"a", FeedPreviewURL::Image{picture}};
  FeedPreviewURL video{"a", FeedPreviewURL::Video{"file:///v.mp4"}};
  EXPECT_EQ(image, (FeedPreviewURL{"a", FeedPreviewURL::Image{picture}}));
  // Two separately made plain pictures differ, so the equal pair above has to share one pointer.
  EXPECT_NE(image, (FeedPreviewURL{"a", FeedPreviewURL::Image{std::make_shared<models::PlatformImage>()}}));
  EXPECT_NE(image, (FeedPreviewURL{"b", FeedPreviewURL::Image{picture}}));
  EXPECT_NE(image, video);
  EXPECT_EQ(video, (FeedPreviewURL{"a", FeedPreviewURL::Video{"file:///v.mp4"}}));
  EXPECT_NE(video, (FeedPreviewURL{"a", FeedPreviewURL::Video{"file:///w.mp4"}}));
}

}  // namespace
}  // namespace zorb::imagegen
