// Mono samples from sound files of other formats, and the checks a call's
// recording is held to: a sound held whole, a recording ending in quiet.
#include "platform/media/audio_samples.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <numbers>

#include "platform/audio/audio_file.h"

namespace zorb::media {
namespace {

namespace fs = std::filesystem;

// `seconds` of a 440 Hz tone at `rate`, the same on each of `channels`.
std::shared_ptr<audio::PcmBuffer> tone(double rate, std::uint32_t channels, double seconds) {
  const auto frames = static_cast<std::uint32_t>(rate * seconds);
  auto buffer = std::make_shared<audio::PcmBuffer>(audio::AudioFormat{rate, channels}, frames);
  buffer->setFrameLength(frames);
  for (std::uint32_t c = 0; c < channels; ++c) {
    for (std::uint32_t i = 0; i < frames; ++i) {
      buffer->channel(c)[i] = 0.5f * static_cast<float>(std::sin(2 * std::numbers::pi * 440 * i / rate));
    }
  }
  return buffer;
}

TEST(AudioSamplesTest, ASoundFileBecomesMonoAtTheAskedRate) {
  const fs::path wav = fs::temp_directory_path() / ("audio-samples-" + std::to_string(::getpid()) + ".wav");
  ASSERT_TRUE(audio::AudioFile::write(wav.string(), *tone(48000, 2, 0.5)).ok());
  auto file = audio::AudioFile::read(wav.string());
  fs::remove(wav);
  ASSERT_TRUE(file.ok()) << file.error().describe();
  auto mono = monoSamples(**file, 24000);
  ASSERT_TRUE(mono.ok()) << mono.error().describe();
  EXPECT_NEAR(static_cast<double>(mono->size()), 12000, 50);
  // The tone keeps its level through the resampler (away from its edges).
  float peak = 0;
  for (std::size_t i = 1000; i + 1000 < mono->size(); ++i) peak = std::max(peak, std::abs((*mono)[i]));
  EXPECT_NEAR(peak, 0.5f, 0.05f);

  // Audio already mono at the rate is copied as it is.
  const auto same = tone(24000, 1, 0.1);
  auto copied = monoSamples(*same, 24000);
  ASSERT_TRUE(copied.ok());
  EXPECT_TRUE(std::equal(copied->begin(), copied->end(), same->samples(0).begin(), same->samples(0).end()));
}

TEST(AudioSamplesTest, ARecordingHoldsASoundWholeOnlyWithAllOfItsLoudPart) {
  const std::vector<float> sound{0, 0.001f, 0.5f, -0.25f, 0.75f};
  const std::vector<float> quiet{0, 0.001f, 0.005f};
  static const struct {
    const char* name;
    std::vector<float> recording;
    std::span<const float> sound;
    bool held;
  } cases[] = {
      {"at the start, without the quiet lead", {0.5f, -0.25f, 0.75f, 0}, sound, true},
      {"in the middle, within the rounding", {0.2f, 0.5002f, -0.2498f, 0.75f, 0.1f}, sound, true},
      {"at the very end", {0.3f, 0.3f, 0.5f, -0.25f, 0.75f}, sound, true},
      {"cut short", {0.3f, 0.5f, -0.25f}, sound, false},
      {"one sample off by more than the rounding", {0.5f, -0.26f, 0.75f}, sound, false},
      {"empty", {}, sound, false},
      {"a sound without a loud sample", {0, 0.001f, 0.005f}, quiet, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(holdsWhole(c.recording, c.sound, 0.001f), c.held) << c.name;
  }
}

TEST(AudioSamplesTest, ARecordingEndsInQuietOnlyWhenItsWholeTailIs) {
  static const struct {
    const char* name;
    std::vector<float> recording;
    std::size_t tail;
    bool quiet;
  } cases[] = {
      {"loud then quiet", {0.5f, 0.5f, 0.0001f, -0.0005f}, 2, true},
      {"a loud sample in the tail", {0, 0, 0.5f, 0}, 2, false},
      {"a sample at the level", {0.5f, 0, 0.001f}, 2, false},
      {"shorter than the tail", {0, 0}, 3, false},
      {"no tail asked", {0.5f}, 0, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(endsInQuiet(c.recording, c.tail, 0.001f), c.quiet) << c.name;
  }
}

}  // namespace
}  // namespace zorb::media
