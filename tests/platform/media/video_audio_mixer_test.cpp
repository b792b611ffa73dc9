// The mixer on real files: a video written by the MPEG-4 writer and WAV
// tones at other rates, read back with the reader.
#include "platform/media/video_audio_mixer.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <numbers>

#include "platform/media/media_reader.h"
#include "platform/media/mp4_writer.h"

namespace zorb::media {
namespace {

namespace fs = std::filesystem;

// A mono 16-bit WAV of a 440 Hz tone.
void writeMixTone(const fs::path& path, int rate, double seconds, float amplitude) {
  const auto count = static_cast<std::uint32_t>(rate * seconds);
  std::ofstream out(path, std::ios::binary);
  auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  out.write("RIFF", 4);
  u32(36 + count * 2);
  out.write("WAVEfmt ", 8);
  u32(16), u16(1), u16(1), u32(static_cast<std::uint32_t>(rate)), u32(static_cast<std::uint32_t>(rate) * 2), u16(2),
      u16(16);
  out.write("data", 4);
  u32(count * 2);
  for (std::uint32_t i = 0; i < count; ++i) {
    u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(
        amplitude * 32767 * std::sin(2 * std::numbers::pi * 440 * i / rate))));
  }
}

double mixRms(const std::vector<float>& s, std::size_t from, std::size_t to) {
  double sum = 0;
  for (std::size_t i = from; i < to; ++i) sum += double(s[i]) * s[i];
  return std::sqrt(sum / double(to - from));
}

class VideoAudioMixerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("mixer-test-" + std::to_string(::getpid()));
    fs::create_directories(folder_);
    video_ = folder_ / "two-seconds.mp4";
    auto writer = Mp4Writer::create({.path = video_, .width = 64, .height = 48, .frameRate = 10});
    ASSERT_TRUE(writer.ok());
    std::vector<std::uint8_t> frame(64 * 48 * 4, 200);
    for (int i = 0; i < 20; ++i) ASSERT_TRUE((*writer)->writeFrame(frame.data(), 64 * 4, i).ok());
    ASSERT_TRUE((*writer)->finish().ok());
  }
  void TearDown() override { fs::remove_all(folder_); }
  fs::path folder_;
  fs::path video_;
};

TEST_F(VideoAudioMixerTest, TracksAreMixedIntoOneCutAtTheVideosEnd) {
  writeMixTone(folder_ / "short.wav", 24000, 1.0, 0.3f);
  writeMixTone(folder_ / "long.wav", 16000, 3.0, 0.3f);
  const auto out = folder_ / "merged.mp4";
  auto combined = VideoAudioMixer::combine(video_, {folder_ / "short.wav", folder_ / "long.wav"}, out);
  ASSERT_TRUE(combined.ok()) << combined.error().message();

  auto reader = MediaReader::open(out);
  ASSERT_TRUE(reader.ok());
  const auto& info = (*reader)->info();
  EXPECT_EQ(info.videoCodec, "h264");
  EXPECT_EQ(info.audioCodec, "aac");
  EXPECT_NEAR(info.audioDurationSeconds, 2.0, 0.05);
  auto frames = (*reader)->decodeVideo();
  ASSERT_TRUE(frames.ok());
  EXPECT_EQ(frames->size(), 20u);  // the picture track is copied whole
  auto sound = VideoAudioMixer::decodeMono(out, 8000);
  ASSERT_TRUE(sound.ok());
  ASSERT_GE(sound->size(), 15000u);
  // Both tones (in phase) in the first second, only the long one after.
  EXPECT_NEAR(mixRms(*sound, 1000, 7000), 0.6 / std::sqrt(2.0), 0.05);
  EXPECT_NEAR(mixRms(*sound, 9000, 15000), 0.3 / std::sqrt(2.0), 0.05);
}

TEST_F(VideoAudioMixerTest, NoTracksGivesThePictureAloneAndBadInputsWriteNothing) {
  const auto out = folder_ / "silent.mp4";
  ASSERT_TRUE(VideoAudioMixer::combine(video_, {}, out).ok());
  auto reader = MediaReader::open(out);
  ASSERT_TRUE(reader.ok());
  EXPECT_TRUE((*reader)->info().hasVideo);
  EXPECT_FALSE((*reader)->info().hasAudio);

  std::ofstream(folder_ / "notes.wav") << "not a sound file";
  writeMixTone(folder_ / "tone.wav", 24000, 1.0, 0.3f);
  const struct {
    const char* name;
    fs::path video;
    std::vector<fs::path> audios;
  } cases[] = {
      {"undecodable track", video_, {folder_ / "notes.wav"}},
      {"missing track", video_, {folder_ / "absent.wav"}},
      {"no picture track", folder_ / "tone.wav", {folder_ / "tone.wav"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto failed = folder_ / "failed.mp4";
    EXPECT_FALSE(VideoAudioMixer::combine(c.video, c.audios, failed).ok());
    EXPECT_FALSE(fs::exists(failed));
  }
}

}  // namespace
}  // namespace zorb::media
