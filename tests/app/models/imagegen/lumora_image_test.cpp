/*
 * Fixes how a LumoraImage derives its answers from its fields: equality over some of them, the
 * user-upload flag, the list id, the video id and the analytics map. A shared sample is the
 * starting value for the equality table; the other tests begin with a default image and set just
 * the fields whose effect they watch. In the analytics map, the video URL decides which post
 * supplies the mode and model name.
 */
#include "app/models/imagegen/lumora_image.h"

#include <gtest/gtest.h>

namespace zorb::imagegen {
namespace {

LumoraImage sampleImage() {
  LumoraImage image;
  image.stableID = "req_0";
  image.jobId = "job";
  image.progress = 100;
  image.gridIndex = 2;
  image.imageURL = "https://assets.zorb.dev/a.png";
  image.audioRemoteURLs = {"a1"};
  return image;
}

// Images that differ only in video URL, moderation, prompt or order compare equal, so code that
// detects changes through equality will not notice those.
TEST(LumoraImageTest, EqualityComparesOnlyTheTileFields) {
  const LumoraImage base = sampleImage();
  static const struct {
    const char* name;
    // A plain function pointer, so the lambdas in the table must not capture anything.
    void (*change)(LumoraImage&);
    bool equal;
  } cases[] = {
      {"video url", [](LumoraImage& i) { i.videoURL = "v.mp4"; }, true},
      {"moderated", [](LumoraImage& i) { i.isModerated = true; }, true},
      {"prompt", [](LumoraImage& i) { i.prompt.prompt = "other"; }, true},
      {"order", [](LumoraImage& i) { i.order = 9; }, true},
      {"job", [](LumoraImage& i) { i.jobId = "other"; }, false},
      {"progress", [](LumoraImage& i) { i.progress = 50; }, false},
      {"grid index", [](LumoraImage& i) { i.gridIndex = 3; }, false},
      {"audio", [](LumoraImage& i) { i.audioRemoteURLs.push_back("a2"); }, false},
      {"image url absent", [](LumoraImage& i) { i.imageURL.reset(); }, false},
      {"stable id", [](LumoraImage& i) { i.stableID = "req_1"; }, false},
  };
  for (const auto& c : cases) {
    // A fresh copy for each row keeps one change from reaching the next.
    LumoraImage changed = base;
    c.change(changed);
    EXPECT_EQ(changed == base, c.equal) << c.name;
  }
}

// A set override wins in both directions. With none, the URL decides, and an image without a URL
// does not count as uploaded.
TEST(LumoraImageTest, UserUploadFollowsTheOverrideThenTheHost) {
  LumoraImage image;
  EXPECT_FALSE(image.isUserUploaded());
  image.imageURL = "https://uploads.zorb.dev/u/1.jpg";
  EXPECT_TRUE(image.isUserUploaded());
  image.overrideIsUserUploaded = false;
  EXPECT_FALSE(image.isUserUploaded());
  image.imageURL = "https://assets.zorb.dev/g/1.jpg";
  image.overrideIsUserUploaded = true;
  EXPECT_TRUE(image.isUserUploaded());
  image.overrideIsUserUploaded.reset();
  EXPECT_FALSE(image.isUserUploaded());
}

// Without a URL each call makes a new id, so it cannot serve as a lasting key for that image.
TEST(LumoraImageTest, ListIDIsTheImageURLOrFreshEachRead) {
  LumoraImage image;
  EXPECT_NE(image.listID(), image.listID());
  image.imageURL = "u";
  EXPECT_EQ(image.listID(), "u");
}

// When the last component is generated_video.mp4, the id is the component before it, here abc.
// Otherwise it is the file name without .mp4, which also covers a bare generated_video.mp4.
// Another extension gives nullopt.
TEST(LumoraImageTest, VideoIDFromTheVideoURL) {
  static const struct {
    const char* url;
    std::optional<std::string> id;
  } cases[] = {
      {"https://a.dev/v/abc/generated_video.mp4", "abc"},
      {"https://a.dev/v/xyz.mp4", "xyz"},
      {"generated_video.mp4", "generated_video"},
      {"https://a.dev/v/clip.mov", std::nullopt},
      {"//", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(videoIDFromVideoURL(c.url), c.id) << c.url;
  EXPECT_EQ(LumoraImage{}.videoID(), std::nullopt);
}

TEST(LumoraImageTest, AnalyticsPropertiesWithoutAPostHoldNulls) {
  LumoraImage image;
  image.imageURL = "i";
  auto props = image.analyticsProperties();
  // Missing data is stored as a null under its key instead of being left out, so the map still has
  // eight entries.
  ASSERT_EQ(props.size(), 8u);
  EXPECT_EQ(props.at("image_id"), std::nullopt);
  EXPECT_EQ(props.at("post_id"), std::nullopt);
  EXPECT_EQ(props.at("mode"), std::nullopt);
  EXPECT_EQ(props.at("image_url"), "i");
  image.mode = "fun";
  EXPECT_EQ(image.analyticsProperties().at("mode"), "fun");
}

TEST(LumoraImageTest, AnalyticsModeComesFromTheVideosChildPost) {
  MediaPost post{.id = "p1", .mode = "post-mode"};
  post.childPosts.push_back(MediaPost{.mediaURL = "https://a.dev/v/abc/generated_video.mp4", .modelName = "child-model"});
  LumoraImage image;
  image.associatedPost = post;

  auto still = image.analyticsProperties();
  EXPECT_EQ(still.at("post_id"), "p1");
  EXPECT_EQ(still.at("image_id"), "p1");
  EXPECT_EQ(still.at("mode"), "post-mode");
  EXPECT_EQ(still.at("model_name"), "");

  image.videoURL = "https://a.dev/v/abc/generated_video.mp4";
  auto video = image.analyticsProperties();
  // The matching child replaces the post as the source: its unset mode is reported as an empty
  // string, with no fallback to post-mode.
  EXPECT_EQ(video.at("mode"), "");
  EXPECT_EQ(video.at("model_name"), "child-model");
  EXPECT_EQ(video.at("video_id"), "abc");

  image.videoURL = "https://a.dev/v/other.mp4";
  // No child has this URL, so the mode is null, again without falling back to the post.
  EXPECT_EQ(image.analyticsProperties().at("mode"), std::nullopt);
}

}  // namespace
}  // namespace zorb::imagegen
