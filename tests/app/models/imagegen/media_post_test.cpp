/*
 * Checks that MediaPost compares and hashes by content, including the original behind its shared
 * pointer, the child posts and the liked flag.
 */
#include "app/models/imagegen/media_post.h"

#include <gtest/gtest.h>

namespace zorb::imagegen {
namespace {

MediaPost videoOf(std::string pictureID) {
  MediaPost video{.id = "v", .mediaType = MediaPostType::video};
  // Each call allocates a new original, so two results can be equal only if the comparison looks
  // through the pointer.
  video.originalPost = std::make_shared<const MediaPost>(MediaPost{.id = std::move(pictureID)});
  return video;
}

TEST(MediaPostTest, OriginalsCompareAndHashByValue) {
  const MediaPost a = videoOf("p");
  const MediaPost b = videoOf("p");  // an equal original held apart
  EXPECT_EQ(a, b);
  EXPECT_EQ(models::hashOf(a), models::hashOf(b));

  EXPECT_NE(a, videoOf("q"));
  EXPECT_NE(models::hashOf(a), models::hashOf(videoOf("q")));
  MediaPost without = a;
  without.originalPost.reset();
  EXPECT_NE(a, without);
  // No original is not the same as an empty one.
  MediaPost empty = without;
  empty.originalPost = std::make_shared<const MediaPost>();
  EXPECT_NE(without, empty);
  // Presence of the original has to enter the hash too; hashing only its content could make these
  // two alike.
  EXPECT_NE(models::hashOf(without), models::hashOf(empty));
}

TEST(MediaPostTest, ChildrenAndLikesTakePart) {
  MediaPost a{.id = "p"};
  MediaPost b = a;
  b.childPosts.push_back(MediaPost{.id = "c"});
  EXPECT_NE(a, b);
  a.childPosts.push_back(MediaPost{.id = "c"});
  EXPECT_EQ(a, b);
  b.liked = true;
  EXPECT_NE(a, b);
  EXPECT_NE(models::hashOf(a), models::hashOf(b));
}

}  // namespace
}  // namespace zorb::imagegen
