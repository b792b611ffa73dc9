#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <numbers>

#include "platform/media/media_reader.h"
#include "platform/media/mp4_writer.h"

namespace zorb::media {
namespace {

class Mp4WriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() / ("media-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }
  std::filesystem::path folder_;
};

// A frame of one colour (BGRA).
std::vector<std::uint8_t> solid(int w, int h, std::uint8_t b, std::uint8_t g, std::uint8_t r) {
  std::vector<std::uint8_t> out(static_cast<std::size_t>(w) * h * 4);
  for (std::size_t i = 0; i < out.size(); i += 4) out[i] = b, out[i + 1] = g, out[i + 2] = r, out[i + 3] = 255;
  return out;
}

TEST_F(Mp4WriterTest, WritesFramesAndAudioThatReadBack) {
  for (auto [w, h] : {std::pair{64, 48}, std::pair{63, 47}, std::pair{360, 64}}) {
    SCOPED_TRACE(w);
    const auto path = folder_ / ("clip-" + std::to_string(w) + ".mp4");
    auto writer = Mp4Writer::create({.path = path, .width = w, .height = h, .frameRate = 30, .audioSampleRate = 24000});
    ASSERT_TRUE(writer.ok()) << writer.error().message();
    std::vector<float> tone(24000);
    for (std::size_t i = 0; i < tone.size(); ++i) tone[i] = 0.5f * std::sin(2 * std::numbers::pi * 440 * i / 24000.0);
    ASSERT_TRUE((*writer)->writeAudio(tone).ok());
    for (int i = 0; i < 30; ++i) {
      auto frame = i < 15 ? solid(w, h, 0, 0, 255) : solid(w, h, 255, 0, 0);
      ASSERT_TRUE((*writer)->writeFrame(frame.data(), w * 4, i).ok());
    }
    auto again = solid(w, h, 0, 0, 0);
    EXPECT_FALSE((*writer)->writeFrame(again.data(), w * 4, 29).ok()) << "an index already used";
    ASSERT_TRUE((*writer)->finish().ok());

    auto reader = MediaReader::open(path);
    ASSERT_TRUE(reader.ok()) << reader.error().message();
    const auto& info = (*reader)->info();
    EXPECT_EQ(info.width, w);
    EXPECT_EQ(info.height, h);
    EXPECT_EQ(info.videoCodec, "h264");
    EXPECT_EQ(info.audioCodec, "aac");
    EXPECT_NEAR(info.audioDurationSeconds, 1.0, 1.0 / 30);
    auto frames = (*reader)->decodeVideo();
    ASSERT_TRUE(frames.ok());
    ASSERT_EQ(frames->size(), 30u);
    const auto& first = (*frames)[0].bgra;
    const auto& last = (*frames)[29].bgra;
    EXPECT_GT(first[2], 200);  // red
    EXPECT_LT(first[0], 60);
    EXPECT_GT(last[0], 200);  // blue
    auto audio = (*reader)->decodeAudio();
    ASSERT_TRUE(audio.ok());
    double sum = 0;
    for (float s : *audio) sum += double(s) * s;
    EXPECT_NEAR(std::sqrt(sum / audio->size()), 0.5 / std::sqrt(2.0), 0.05);
  }
}

TEST_F(Mp4WriterTest, BadPathsAndFilesGiveClearErrors) {
  auto unwritable = Mp4Writer::create({.path = "/proc/none/clip.mp4", .width = 16, .height = 16});
  ASSERT_FALSE(unwritable.ok());
  EXPECT_NE(unwritable.error().message().find("/proc/none/clip.mp4"), std::string::npos);
  EXPECT_FALSE(Mp4Writer::create({.path = folder_ / "zero.mp4", .width = 0, .height = 16}).ok());

  std::ofstream(folder_ / "corrupt.mp4") << "this is not a video";
  auto corrupt = MediaReader::open(folder_ / "corrupt.mp4");
  EXPECT_FALSE(corrupt.ok());
  EXPECT_FALSE(MediaReader::open(folder_ / "missing.mp4").ok());
}

TEST_F(Mp4WriterTest, ACancelledFileIsRemoved) {
  const auto path = folder_ / "cancelled.mp4";
  auto writer = Mp4Writer::create({.path = path, .width = 16, .height = 16});
  ASSERT_TRUE(writer.ok());
  auto frame = solid(16, 16, 1, 2, 3);
  ASSERT_TRUE((*writer)->writeFrame(frame.data(), 64, 0).ok());
  (*writer)->cancel();
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_FALSE((*writer)->finish().ok());
}

}  // namespace
}  // namespace zorb::media
