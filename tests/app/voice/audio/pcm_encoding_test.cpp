/*
 * Checks how float audio buffers become bytes: scaling and clamping of samples, output size after
 * a change of rate or format, the empty result for unusable input, and the level computed from a
 * buffer. Each test builds its buffers in memory and passes them to free functions, so no state is
 * shared and the order of tests doesn't matter. Expected sizes follow from frames times the rate
 * ratio times the bytes per sample.
 */
#include "app/voice/audio/pcm_encoding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace zorb::voice {
namespace {

// Joins two bytes, low byte first. The casts to unsigned stop a byte of 0x80 or more from being
// sign-extended over the other half: 02 80 gives 2 | 32768 = 32770, which becomes -32766 as int16.
std::int16_t sampleAt(const std::string& bytes, std::size_t index) {
  const auto lo = static_cast<std::uint8_t>(bytes[index * 2]);
  const auto hi = static_cast<std::uint8_t>(bytes[index * 2 + 1]);
  return static_cast<std::int16_t>(lo | (hi << 8));
}

// Input is limited to the range -1 to 1 before scaling, and the fraction is cut toward zero:
// 0.99999 × 32766 is about 32765.67 and gives 32765, while -0.00001 gives 0 and not -1. NaN comes
// out as the upper edge.
TEST(PcmEncodingTest, Int16EdgesScaleBy32766AndTruncate) {
  static const struct {
    float in;
    std::int16_t out;
  } cases[] = {
      {1.0f, 32766},   {2.0f, 32766},   {-1.0f, -32766}, {-3.0f, -32766},
      {0.5f, 16383},   {-0.00001f, 0},  {0.0f, 0},       {std::numeric_limits<float>::quiet_NaN(), 32766},
      {0.99999f, 32765}, {-0.5f, -16383},
  };
  std::vector<float> samples;
  for (const auto& c : cases) samples.push_back(c.in);
  auto bytes = encodeBuffer(*audio::PcmBuffer::mono(24000, samples), AudioSampleFormat::int16);
  ASSERT_TRUE(bytes.has_value());
  ASSERT_EQ(bytes->size(), samples.size() * 2);
  for (std::size_t i = 0; i < samples.size(); ++i) EXPECT_EQ(sampleAt(*bytes, i), cases[i].out) << cases[i].in;
}

// The size is captured frames × target rate / capture rate, cut to whole frames, times 2 bytes for
// int16 or 4 for float32. For 44100 Hz, 8196 × 24000 / 44100 is about 4460.4, so 4460 frames and
// 8920 bytes. For 16000 Hz, 1600 frames become 4800, or 19200 bytes.
TEST(PcmEncodingTest, ConversionTableOfRatesAndFormats) {
  static const struct {
    double captureRate;
    std::uint32_t channels;
    std::uint32_t frames;
    double targetRate;
    AudioSampleFormat format;
    std::size_t bytes;
  } cases[] = {
      {48000, 1, 8196, 24000, AudioSampleFormat::int16, 8196},     // 4098 frames
      {48000, 1, 8196, 48000, AudioSampleFormat::float32, 32784},  // no conversion
      {24000, 2, 1000, 24000, AudioSampleFormat::int16, 2000},     // first channel only
      {44100, 1, 8196, 24000, AudioSampleFormat::int16, 8920},     // 4460 frames
      {16000, 1, 1600, 48000, AudioSampleFormat::float32, 19200},
  };
  for (const auto& c : cases) {
    audio::PcmBuffer buffer({c.captureRate, c.channels}, c.frames);
    // The second channel holds a different value so that mixing would show: the mean of 0.25 and
    // -0.5 is -0.125, far from the 8191 expected below.
    for (std::uint32_t ch = 0; ch < c.channels; ++ch) std::fill_n(buffer.channel(ch), c.frames, ch == 0 ? 0.25f : -0.5f);
    // The constructor's count is only capacity. Without this call the buffer would count as having
    // no frames.
    buffer.setFrameLength(c.frames);
    auto bytes = convertToTargetFormat(buffer, buffer.format(), c.targetRate, c.format);
    ASSERT_TRUE(bytes.has_value()) << c.captureRate;
    EXPECT_EQ(bytes->size(), c.bytes) << c.captureRate << " -> " << c.targetRate;
    if (c.format == AudioSampleFormat::int16) {
      // There are size / 2 samples, so size / 4 is the index of the middle one, away from the
      // edges where a resampler may still be settling. 0.25 × 32766 is about 8191, and the
      // tolerance allows for resampling error.
      EXPECT_NEAR(sampleAt(*bytes, bytes->size() / 4), 8191, 8);
    }
  }
}

TEST(PcmEncodingTest, BuffersWithoutDataOrRateGiveNothing) {
  audio::PcmBuffer noChannels({48000, 0}, 100);
  EXPECT_FALSE(encodeBuffer(noChannels, AudioSampleFormat::int16).has_value());
  audio::PcmBuffer buffer({48000, 1}, 100);
  buffer.setFrameLength(100);
  // The buffer itself is valid at 48000 Hz. The format passed beside it has a rate of 0, and that
  // alone is enough to give no result.
  EXPECT_FALSE(convertToTargetFormat(buffer, {0, 1}, 24000, AudioSampleFormat::int16).has_value());
  EXPECT_EQ(averageAmplitude(noChannels), 0.0f);
  EXPECT_EQ(averageAmplitude(audio::PcmBuffer({48000, 1}, 10)), 0.0f);  // no frames
}

TEST(PcmEncodingTest, LevelIsTenTimesTheMeanMagnitude) {
  std::vector<float> samples(1000);
  // The signs alternate, so a plain mean would be 0. The mean magnitude is 0.05, which gives a
  // level of 0.5.
  for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = i % 2 == 0 ? 0.05f : -0.05f;
  EXPECT_NEAR(averageAmplitude(*audio::PcmBuffer::mono(48000, samples)), 0.5f, 1e-5);
  EXPECT_NEAR(averageAmplitude(*audio::PcmBuffer::mono(48000, std::vector<float>(10, 0.3f))), 3.0f, 1e-5);  // not clamped
}

}  // namespace
}  // namespace zorb::voice
