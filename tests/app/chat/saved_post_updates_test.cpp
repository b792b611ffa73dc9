// The video id that matches a generated video's audio tracks to its post.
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

}  // namespace
}  // namespace zorb::chat
