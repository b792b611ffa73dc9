/*
 * Checks the streaming resampler at 24000 to 15000 Hz, where 3000 is the common divisor: each
 * frame takes 8 input samples and yields 5 output samples. A 28-tap kernel slides over the cached
 * history plus the new chunk, so the cache carries state from one process() call to the next. The
 * tests pin the kernel's shape and values, the output sizes and the cache contents, then compare
 * chunked with whole input and resampled sines with computed ones.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "app/companions/animation/audio_stream_resampler.h"

namespace zorb::companions {
namespace {

using Window = AudioStreamResampler::Window;

std::unique_ptr<AudioStreamResampler> pipelineResampler() {
  auto r = AudioStreamResampler::make(24000, 15000, 6, 0.99, Window::hann());
  // EXPECT is used because the ASSERT macros return without a value and so only compile in void
  // functions.
  EXPECT_TRUE(r.ok());
  return std::move(*r);
}

std::vector<float> sine(double frequency, double rate, std::size_t count, double level = 0.5) {
  std::vector<float> out(count);
  for (std::size_t i = 0; i < count; ++i) out[i] = static_cast<float>(level * std::sin(2 * std::numbers::pi * frequency * i / rate));
  return out;
}

TEST(AudioStreamResamplerTest, KernelForThePipelineRates) {
  auto r = pipelineResampler();
  EXPECT_EQ(r->convStride(), 8);
  EXPECT_EQ(r->phases(), 5);
  EXPECT_EQ(r->kernelLength(), 28);
  // The 20 cached samples are 28 - 8: with them in front, the first 8 new samples already complete
  // one kernel window.
  EXPECT_EQ(r->causalPadding(), 20);
  ASSERT_EQ(r->kernel().size(), 140u);
  // Tap 10 is the centre of the first phase, where the sinc is 1, leaving only the scale 5 * 0.99
  // / 8 = 0.61875.
  EXPECT_FLOAT_EQ(r->kernel()[10], 0.61875f);
  EXPECT_EQ(r->cache(), std::vector<float>(20, 0.0f));
}

TEST(AudioStreamResamplerTest, ChunkSizesFollowTheFrameGrid) {
  static const struct {
    std::size_t in;
    // Output is 5 samples per whole group of 8: 1001 holds 125 groups and gives 625, while 7 holds
    // none.
    std::size_t out;
  } cases[] = {{4800, 3000}, {1001, 625}, {7, 0}, {8, 5}, {0, 0}};
  for (const auto& c : cases) {
    auto r = pipelineResampler();
    EXPECT_EQ(r->process(std::vector<float>(c.in, 0.1f)).size(), c.out) << c.in;
  }
}

TEST(AudioStreamResamplerTest, ShortChunksStayInTheCache) {
  auto r = pipelineResampler();
  std::vector<float> seven = {1, 2, 3, 4, 5, 6, 7};
  EXPECT_TRUE(r->process(seven).empty());
  ASSERT_EQ(r->cache().size(), 20u);
  EXPECT_EQ(std::vector<float>(r->cache().end() - 7, r->cache().end()), seven);
  // The seven new samples fill indexes 13 to 19, so index 12 is the last of the initial zeros.
  EXPECT_EQ(r->cache()[12], 0.0f);
  // An empty chunk leaves the cache as it was.
  auto before = r->cache();
  EXPECT_TRUE(r->process({}).empty());
  EXPECT_EQ(r->cache(), before);
}

TEST(AudioStreamResamplerTest, EqualRatesPassThroughUntouched) {
  auto r = AudioStreamResampler::make(24000, 24000, 6, 0.99, Window::hann());
  ASSERT_TRUE(r.ok());
  std::vector<float> in = {0.1f, -0.2f, 0.3f};
  // Exact equality shows that the filter is bypassed, since its 0.99 factor would alter the
  // values; the cache stays unused too.
  EXPECT_EQ((*r)->process(in), in);
  EXPECT_EQ((*r)->cache(), std::vector<float>((*r)->causalPadding(), 0.0f));
}

TEST(AudioStreamResamplerTest, ResetEqualsAFreshInstance) {
  auto used = pipelineResampler();
  (void)used->process(sine(440, 24000, 999));
  // The 999 samples leave non-zero history behind, which would leak into the first outputs if
  // reset() kept the cache.
  used->reset();
  auto fresh = pipelineResampler();
  auto chunk = sine(300, 24000, 2400);
  EXPECT_EQ(used->process(chunk), fresh->process(chunk));
}

TEST(AudioStreamResamplerTest, ChunksOfStrideMultiplesEqualOneWholeChunk) {
  auto input = sine(523, 24000, 24000);
  auto whole = pipelineResampler()->process(input);
  // Each size is a multiple of the stride 8, so every chunk begins on the same frame grid as the
  // whole input. History across the joins then comes from the cache alone.
  for (std::size_t chunk : {8u, 800u, 4800u, 2400u}) {
    auto r = pipelineResampler();
    std::vector<float> joined;
    for (std::size_t at = 0; at < input.size(); at += chunk) {
      auto part = r->process(std::span<const float>(input).subspan(at, std::min(chunk, input.size() - at)));
      joined.insert(joined.end(), part.begin(), part.end());
    }
    ASSERT_EQ(joined.size(), whole.size()) << chunk;
    for (std::size_t i = 0; i < whole.size(); ++i) ASSERT_NEAR(joined[i], whole[i], 1e-6) << chunk << " at " << i;
  }
}

TEST(AudioStreamResamplerTest, ASineKeepsItsFrequencyAndLevel) {
  for (double frequency : {200.0, 1000.0, 3000.0}) {
    auto out = pipelineResampler()->process(sine(frequency, 24000, 48000, 0.5));
    // After the filter's delay (10 input samples), compare against the sine at 15000 Hz.
    const double delay = 10.0 / 24000;
    double error = 0, level = 0;
    int n = 0;
    // Skipping 200 outputs at both ends keeps the start-up over zero history out of the
    // comparison.
    for (std::size_t i = 200; i + 200 < out.size(); ++i) {
      const double expected = 0.5 * std::sin(2 * std::numbers::pi * frequency * (i / 15000.0 - delay));
      error = std::max(error, std::abs(out[i] - expected));
      level += out[i] * out[i];
      ++n;
    }
    EXPECT_LT(error, 0.03) << frequency;
    // A sine's RMS is its peak divided by the square root of 2, here about 0.354.
    EXPECT_NEAR(std::sqrt(level / n), 0.5 / std::sqrt(2.0), 0.01) << frequency;
  }
}

TEST(AudioStreamResamplerTest, KaiserWithBetaZeroIsAPlainSinc) {
  // With beta 0 the Kaiser window is 1 everywhere inside its support, so the coefficients can be
  // checked against a bare scaled sinc.
  auto k = AudioStreamResampler::makeKernel(24000, 15000, 3000, 6, Window::kaiser(0), 0.99);
  const double base = 4.95, scale = 0.61875;
  for (std::int64_t j = -10; j < 18; ++j) {
    const double t = base * (j / 8.0);
    // The sinc is cut at 6 zero crossings: j = 10 gives t = 6.1875 and is skipped, while j = 9
    // gives about 5.57 and is checked.
    if (std::abs(t) > 6) continue;
    const double sinc = t == 0 ? 1 : std::sin(std::numbers::pi * t) / (std::numbers::pi * t);
    EXPECT_NEAR(k.coefficients[j + 10], scale * sinc, 1e-12) << j;
  }
  EXPECT_NEAR(AudioStreamResampler::besselI0(0), 1.0, 1e-9);
  EXPECT_NEAR(AudioStreamResampler::besselI0(5.0), 27.2399, 1e-3);
  EXPECT_TRUE(Window::kaiser(2) == Window::kaiser(2));
  EXPECT_FALSE(Window::kaiser(2) == Window::hann());
}

TEST(AudioStreamResamplerTest, RatesBelow3000HzAreRefused) {
  auto r = AudioStreamResampler::make(2000, 15000, 6, 0.99, Window::hann());
  ASSERT_FALSE(r.ok());
  EXPECT_NE(r.error().message().find("3000"), std::string::npos);
}

}  // namespace
}  // namespace zorb::companions
