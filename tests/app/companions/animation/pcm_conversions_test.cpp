/*
 * Checks the conversions between float samples, 16-bit samples and PCM buffers, and the cutting of
 * a buffer by fractions of its length. The buffers come from a ramp whose values encode their own
 * position, so a test can tell from a sample where it was taken. Bad input is expected to give an
 * empty result instead of a throw.
 */
#include <gtest/gtest.h>

#include "app/companions/animation/pcm_conversions.h"

namespace zorb::companions {
namespace {

// Sample i of channel c holds i + 1000 * c, so frame 250 of channel 1 reads 1250. Values stay
// unique across channels only up to 1000 frames.
std::shared_ptr<audio::PcmBuffer> pcmRamp(std::uint32_t frames, std::uint32_t channels = 1) {
  auto buffer = std::make_shared<audio::PcmBuffer>(audio::AudioFormat{24000, channels}, frames);
  buffer->setFrameLength(frames);
  for (std::uint32_t c = 0; c < channels; ++c) {
    for (std::uint32_t i = 0; i < frames; ++i) buffer->channel(c)[i] = static_cast<float>(i + 1000 * c);
  }
  return buffer;
}

TEST(PcmConversionsTest, SamplesFromFloatAndIntegerBuffers) {
  EXPECT_EQ(*makeFloatSamples(*pcmRamp(3)), (std::vector<float>{0, 1, 2}));
  EXPECT_TRUE(makeFloatSamples(*pcmRamp(0))->empty());
  // No channels is a failure, unlike no frames above, which gives an empty but valid vector.
  EXPECT_FALSE(makeFloatSamples(audio::PcmBuffer(audio::AudioFormat{24000, 0}, 4)));
  std::vector<std::int16_t> pcm = {32767, -32768, 0, 16384};
  auto floats = makeFloatSamples(pcm, 2, 2);
  ASSERT_TRUE(floats);
  EXPECT_EQ((*floats)[0], 1.0f);
  // Both signs are divided by 32767, so full scale is exactly 1 and -32768 falls just below -1.
  EXPECT_NEAR((*floats)[1], -1.00003f, 1e-5);
  EXPECT_EQ(floats->size(), 4u);
  EXPECT_FALSE(makeFloatSamples(pcm, 2, 3)) << "claims more frames than it holds";
}

TEST(PcmConversionsTest, BufferFromSamples) {
  auto empty = makePCMBuffer({}, {24000, 1});
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->frameLength(), 0u);
  std::vector<float> samples = {0.5f, -0.5f};
  auto buffer = makePCMBuffer(samples, {24000, 1});
  EXPECT_EQ(std::vector<float>(buffer->samples(0).begin(), buffer->samples(0).end()), samples);
  EXPECT_FALSE(makePCMBuffer(samples, {24000, 0}));
}

TEST(PcmConversionsTest, ExtractSegmentCutsByFractions) {
  auto source = pcmRamp(1000, 2);
  static const struct {
    double start, end;
    // Fractions outside 0 to 1 are clamped, so -1 to 2 takes all 1000 frames; 0.25 to 0.5 takes
    // 250 frames from frame 250.
    std::uint32_t first, length;
  } cases[] = {{-1, 2, 0, 1000}, {0.25, 0.5, 250, 250}, {0, 0.001, 0, 1}};
  for (const auto& c : cases) {
    auto part = extractSegment(*source, c.start, c.end);
    ASSERT_TRUE(part) << c.start;
    EXPECT_EQ(part->frameLength(), c.length);
    EXPECT_EQ(part->channel(0)[0], static_cast<float>(c.first));
    EXPECT_EQ(part->channel(1)[0], static_cast<float>(c.first + 1000));
  }
  EXPECT_FALSE(extractSegment(*source, 0.5, 0.5));
  EXPECT_FALSE(extractSegment(*source, 0.6, 0.5));
  ::testing::internal::CaptureStderr();
  // The range is in order but spans only 0.0001 of a frame, which comes to zero frames and takes
  // the path that prints.
  EXPECT_FALSE(extractSegment(*source, 0.5, 0.5000001));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Invalid frame count, nothing to extract.\n");
}

}  // namespace
}  // namespace zorb::companions
