// The saved posts as the store's media events change them, and the video id
// that matches a generated video's audio tracks to its post.
#include "app/chat/saved_post_updates.h"

#include <gtest/gtest.h>

namespace zorb::chat {
namespace {

TEST(VideoIDFromURLTest, ReadsTheFolderOrTheFileName) {
  static const struct {
    const char* url;
    std::optional<std::string> id;
  } cases[] = {
      {"https://assets.example/videos/abc/generated_video.mp4", "abc"},
      {"https://assets.example/videos/abc.mp4", "abc"},
      {"https://assets.example/videos/abc.mov", std::nullopt},
      {"generated_video.mp4", "generated_video"},
      {"///", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(videoIDFromURL(c.url), c.id) << c.url;
}

// Every send draws the image bar's library button again: events about a
// video no saved post holds (another reply's video) send nothing.
TEST(SavedPostUpdatesTest, OnlyEventsOfASavedPostSendTheList) {
  SavedPostsHolder posts;
  LumoraPost saved;
  saved.image.imageURL = "https://assets.example/heron.png";
  saved.image.videoURL = "https://assets.example/videos/v1/generated_video.mp4";
  posts.savedPosts = {saved};
  int sends = 0;
  auto counted = posts.savedPostsUpdated.dropFirst().sink([&](const std::vector<LumoraPost>&) { ++sends; });

  applyVideoProgress(posts, {.key = "https://assets.example/other.png", .progress = 40});
  applyAudioStreamed(posts, {.videoID = "v2", .audioURLs = {"a.mp3"}});
  EXPECT_EQ(sends, 0);

  applyVideoProgress(posts, {.key = "https://assets.example/heron.png", .progress = 40});
  EXPECT_EQ(sends, 1);
  EXPECT_EQ(posts.savedPostsUpdated.value().front().image.videoProgress, 40);
  applyAudioStreamed(posts, {.videoID = "v1", .audioURLs = {"a.mp3"}});
  EXPECT_EQ(sends, 2);
  EXPECT_EQ(posts.savedPosts.front().image.audioRemoteURLs, std::vector<std::string>{"a.mp3"});
}

}  // namespace
}  // namespace zorb::chat
