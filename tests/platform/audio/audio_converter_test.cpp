/*
 * Feeds generated sine tones through the converter and checks output length, level and refused
 * input, both for fill, which converts one buffer into a given one, and for process, which is
 * called repeatedly on a stream.
 */
#include "platform/audio/audio_converter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace zorb::audio {
namespace {

std::shared_ptr<PcmBuffer> tone(double rate, double hz, std::uint32_t frames, std::uint32_t channels = 1) {
  auto buffer = std::make_shared<PcmBuffer>(AudioFormat{rate, channels}, frames);
  for (std::uint32_t c = 0; c < channels; ++c) {
    for (std::uint32_t i = 0; i < frames; ++i) {
      buffer->channel(c)[i] = 0.5f * static_cast<float>(std::sin(2 * std::numbers::pi * hz * i / rate));
    }
  }
  // A new buffer has capacity but a frame length of zero, so the length must be set for the
  // samples to count.
  buffer->setFrameLength(frames);
  return buffer;
}

float rms(std::span<const float> samples) {
  double sum = 0;
  for (float s : samples) sum += static_cast<double>(s) * s;
  return samples.empty() ? 0.0f : static_cast<float>(std::sqrt(sum / samples.size()));
}

TEST(AudioConverterTest, FillProducesExactlyTheCapacityAtEachRatio) {
  // Each capacity is the input length times the rate ratio, rounded down: 8196 * 24000 / 44100 =
  // 4460.4 gives 4460.
  static const struct {
    double from, to;
    std::uint32_t in, capacity;
  } cases[] = {
      {48000, 24000, 8196, 4098},
      {44100, 24000, 8196, 4460},
      {16000, 24000, 1600, 2400},
      {24000, 24000, 100, 100},
  };
  for (const auto& c : cases) {
    auto converter = AudioConverter::make({c.from, 1}, {c.to, 1});
    ASSERT_TRUE(converter.ok());
    PcmBuffer out({c.to, 1}, c.capacity);
    ASSERT_TRUE((*converter)->fill(*tone(c.from, 440, c.in), out).ok()) << c.from;
    EXPECT_EQ(out.frameLength(), c.capacity) << c.from << " -> " << c.to;
    // A 440 Hz tone keeps its level through the filter (after its start-up).
    EXPECT_NEAR(rms(out.samples(0).subspan(out.frameLength() / 2)), 0.5f / std::sqrt(2.0f), 0.03f) << c.from;
  }
}

TEST(AudioConverterTest, StreamKeepsTheLengthRatioAndMixesStereoToMono) {
  auto converter = AudioConverter::make({48000, 2}, {16000, 1});
  ASSERT_TRUE(converter.ok());
  std::size_t produced = 0;
  // Ten blocks of 4800 frames are one second at 48 kHz, so about 16000 frames come out at 16 kHz;
  // the margin of 64 leaves room for frames still held in the filter.
  for (int i = 0; i < 10; ++i) produced += (*(*converter)->process(*tone(48000, 300, 4800, 2)))->frameLength();
  EXPECT_NEAR(static_cast<double>(produced), 16000.0, 64.0);
}

TEST(AudioConverterTest, InvalidFormatsAndMismatchedBuffersAreErrors) {
  EXPECT_FALSE(AudioConverter::make({0, 1}, {24000, 1}).ok());
  EXPECT_FALSE(AudioConverter::make({48000, 0}, {24000, 1}).ok());
  auto converter = AudioConverter::make({48000, 1}, {24000, 1});
  PcmBuffer out({24000, 1}, 10);
  // The buffer's rate must match the converter's input format: 44.1 kHz does not fit one made for
  // 48 kHz.
  EXPECT_FALSE((*converter)->fill(*tone(44100, 440, 100), out).ok());
  EXPECT_FALSE((*converter)->fill(PcmBuffer({48000, 1}, 10), out).ok());  // no frames
}

}  // namespace
}  // namespace zorb::audio
