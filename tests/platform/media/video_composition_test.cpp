// Clips put one after another on real files: sizes fitted and centred, the
// second clip starting where the first ends, sound where a clip had it.
#include "platform/media/video_composition.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <fstream>
#include <numbers>

#include "platform/media/media_reader.h"
#include "platform/media/mp4_writer.h"
#include "platform/media/video_audio_mixer.h"

namespace zorb::media {
namespace {

namespace fs = std::filesystem;

class VideoCompositionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("composition-test-" + std::to_string(::getpid()));
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }
  // One second of one colour (BGR), with a tone when `tone`.
  fs::path clip(const std::string& name, int w, int h, std::array<std::uint8_t, 3> bgr, bool tone) {
    const fs::path path = folder_ / name;
    auto writer = Mp4Writer::create({.path = path, .width = w, .height = h, .frameRate = 10,
                                     .audioSampleRate = tone ? 24000 : 0});
    EXPECT_TRUE(writer.ok());
    if (tone) {
      std::vector<float> s(24000);
      for (std::size_t i = 0; i < s.size(); ++i) s[i] = 0.4f * std::sin(2 * std::numbers::pi * 440 * i / 24000.0);
      EXPECT_TRUE((*writer)->writeAudio(s).ok());
    }
    std::vector<std::uint8_t> frame(static_cast<std::size_t>(w) * h * 4);
    for (std::size_t i = 0; i < frame.size(); i += 4) frame[i] = bgr[0], frame[i + 1] = bgr[1], frame[i + 2] = bgr[2], frame[i + 3] = 255;
    for (int i = 0; i < 10; ++i) EXPECT_TRUE((*writer)->writeFrame(frame.data(), w * 4, i).ok());
    EXPECT_TRUE((*writer)->finish().ok());
    return path;
  }
  fs::path folder_;
};

TEST_F(VideoCompositionTest, ALandscapeCardAfterAPortraitVideoIsFittedCentredAndStartsWhereTheVideoEnds) {
  const auto video = clip("portrait.mp4", 48, 64, {0, 0, 255}, false);
  const auto card = clip("card.mp4", 64, 32, {255, 0, 0}, true);
  const auto out = folder_ / "stitched.mp4";
  auto made = VideoComposition::concatenate({video, card}, out);
  ASSERT_TRUE(made.ok()) << made.error().message();

  auto reader = MediaReader::open(out);
  ASSERT_TRUE(reader.ok());
  const auto& info = (*reader)->info();
  EXPECT_EQ(info.width, 48);
  EXPECT_EQ(info.height, 64);
  EXPECT_NEAR(info.durationSeconds, 2.0, 0.15);
  auto frames = (*reader)->decodeVideo();
  ASSERT_TRUE(frames.ok());
  ASSERT_EQ(frames->size(), 20u);
  auto pixel = [&](std::size_t f, int x, int y) {
    const auto& bgra = (*frames)[f].bgra;
    const std::size_t at = (static_cast<std::size_t>(y) * 48 + x) * 4;
    return std::array<int, 3>{bgra[at], bgra[at + 1], bgra[at + 2]};
  };
  EXPECT_GT(pixel(5, 24, 32)[2], 200);   // the video: red
  EXPECT_GT(pixel(15, 24, 32)[0], 200);  // the card: blue, in the middle
  EXPECT_LT(pixel(15, 24, 2)[0], 40);    // black above the fitted card
  EXPECT_NEAR((*frames)[10].time, 1.0, 0.05);  // the card's first frame

  // Silence under the video, the card's tone after it.
  auto sound = VideoAudioMixer::decodeMono(out, 8000);
  ASSERT_TRUE(sound.ok());
  ASSERT_GE(sound->size(), 15000u);
  double early = 0, late = 0;
  for (std::size_t i = 1000; i < 7000; ++i) early = std::max(early, double(std::abs((*sound)[i])));
  for (std::size_t i = 9000; i < 15000; ++i) late = std::max(late, double(std::abs((*sound)[i])));
  EXPECT_LT(early, 0.05);
  EXPECT_GT(late, 0.2);
}

TEST_F(VideoCompositionTest, AClipWithoutPicturesOrAMissingOneWritesNothing) {
  const auto video = clip("video.mp4", 32, 32, {0, 255, 0}, false);
  std::ofstream(folder_ / "notes.mp4") << "not a video";
  for (const auto& second : {folder_ / "notes.mp4", folder_ / "absent.mp4"}) {
    const auto out = folder_ / "failed.mp4";
    EXPECT_FALSE(VideoComposition::concatenate({video, second}, out).ok());
    EXPECT_FALSE(fs::exists(out));
  }
}

}  // namespace
}  // namespace zorb::media
