/*
 * Filters each chunk behind the tail of the input before it, so that a window can reach back
 * across the chunk boundary. make fixes the reduced rates and a table with one kernel row per
 * output phase; process then slides over the input by convStride_ and applies every row at each
 * position. The cache is the only state that process changes, and its length has to stay
 * causalPadding_ for the frame count to hold.
 */
#include "app/companions/animation/audio_stream_resampler.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zorb::companions {

namespace {

// The vectorised dot product of the platform: contiguous floats, stride 1.
float dot(const float* a, const float* b, std::int64_t n) {
  float sum = 0;
  for (std::int64_t i = 0; i < n; ++i) sum += a[i] * b[i];
  return sum;
}

}  // namespace

Result<std::unique_ptr<AudioStreamResampler>> AudioStreamResampler::make(std::int64_t origFreq, std::int64_t newFreq,
                                                                         std::int64_t lowpassWidth, double rolloff,
                                                                         Window window) {
  // The floor keeps stride and phases at 1 or more; a zero in either would make base zero in
  // makeKernel, which divides by it.
  if (origFreq < 3000 || newFreq < 3000) {
    return Error("resampler", "sample rates below 3000 Hz are not supported (" + std::to_string(origFreq) + " to " +
                                  std::to_string(newFreq) + " Hz)");
  }
  std::unique_ptr<AudioStreamResampler> r(new AudioStreamResampler());
  r->origFreq_ = origFreq;
  r->newFreq_ = newFreq;
  r->convStride_ = origFreq / r->gcdValue_;
  r->phases_ = newFreq / r->gcdValue_;
  r->lowpassWidth_ = lowpassWidth;
  r->rolloff_ = rolloff;
  r->window_ = window;
  auto kernel = makeKernel(origFreq, newFreq, r->gcdValue_, lowpassWidth, window, rolloff);
  r->kernel_.assign(kernel.coefficients.begin(), kernel.coefficients.end());
  r->kernelLength_ = kernel.kernelLength;
  r->causalPadding_ = kernel.causalPadding;
  r->cache_.assign(r->causalPadding_, 0.0f);
  return r;
}

AudioStreamResampler::Kernel AudioStreamResampler::makeKernel(std::int64_t origFreq, std::int64_t newFreq,
                                                              std::int64_t gcd, std::int64_t lowpassWidth,
                                                              Window window, double rolloff) {
  const std::int64_t stride = origFreq / gcd;
  const std::int64_t phases = newFreq / gcd;
  // The lower of the two rates sets the cutoff. For 24000 to 15000 Hz the stride is 8, phases 5,
  // base 4.95 and width ⌈48 ÷ 4.95⌉ = 10, which gives rows of 28 coefficients and 20 samples of
  // padding.
  const double base = static_cast<double>(std::min(stride, phases)) * rolloff;
  const auto width = static_cast<std::int64_t>(std::ceil(static_cast<double>(lowpassWidth) * stride / base));
  Kernel k;
  k.kernelLength = 2 * width + stride;
  k.causalPadding = 2 * width;
  k.coefficients.assign(static_cast<std::size_t>(phases * k.kernelLength), 0.0);
  const double normaliser = window.kind == Window::Kind::kaiser && window.beta != 0 ? besselI0(window.beta) : 1.0;
  const double scale = base / static_cast<double>(stride);
  const double lw = static_cast<double>(lowpassWidth);
  for (std::int64_t p = 0; p < phases; ++p) {
    for (std::int64_t j = -width; j < width + stride; ++j) {
      // t is the distance from this phase's output instant, counted in zero crossings of the sinc;
      // beyond lowpassWidth of them the coefficient stays zero.
      const double t = base * (static_cast<double>(j) / stride - static_cast<double>(p) / phases);
      if (std::abs(t) > lw) continue;
      double w;
      if (window.kind == Window::Kind::hann) {
        const double c = std::cos(std::numbers::pi * t / (2 * lw));
        w = c * c;
      } else {
        // Dividing by I0(beta) makes the Kaiser window 1 at its centre; the max keeps rounding
        // from putting a negative number under the root.
        w = besselI0(window.beta * std::sqrt(std::max(0.0, 1 - (t / lw) * (t / lw)))) / normaliser;
      }
      const double x = std::numbers::pi * t;
      const double sinc = x == 0 ? 1.0 : std::sin(x) / x;
      k.coefficients[static_cast<std::size_t>(p * k.kernelLength + j + width)] = scale * w * sinc;
    }
  }
  return k;
}

double AudioStreamResampler::besselI0(double x) {
  const double ax = std::abs(x);
  // Two approximations of the modified Bessel function I0 meet at 3.75: a polynomial in x² below
  // it and an exponential form above, which divides by ax and so could not serve zero.
  if (ax < 3.75) {
    const double y = (x / 3.75) * (x / 3.75);
    return 1.0 + y * (3.5156229 + y * (3.0899424 + y * (1.2067492 + y * (0.2659732 + y * (0.0360768 + y * 0.0045813)))));
  }
  const double y = 3.75 / ax;
  return (std::exp(ax) / std::sqrt(ax)) *
         (0.39894228 + y * (0.01328592 + y * (0.00225319 + y * (-0.00157565 + y * (0.00916281 +
          y * (-0.02057706 + y * (0.02635537 + y * (-0.01647633 + y * 0.00392377))))))));
}

std::vector<float> AudioStreamResampler::process(std::span<const float> chunk) {
  if (origFreq_ == newFreq_) return std::vector<float>(chunk.begin(), chunk.end());
  const auto m = static_cast<std::int64_t>(chunk.size());
  if (m == 0) return {};
  std::vector<float> buffer;
  buffer.reserve(cache_.size() + chunk.size());
  buffer.insert(buffer.end(), cache_.begin(), cache_.end());
  buffer.insert(buffer.end(), chunk.begin(), chunk.end());
  const auto n = static_cast<std::int64_t>(buffer.size());
  const std::int64_t keep = std::min(causalPadding_, n);
  // The cache already holds causalPadding_ samples, so a chunk shorter than that keeps part of the
  // older tail and the length stays the same.
  cache_.assign(buffer.end() - keep, buffer.end());
  // At 24000 to 15000 Hz, 20 cached and 20 new samples give (40 - 28) ÷ 8 + 1 = 2 frames, so 10
  // outputs. Fewer than 8 new samples give none but still enter the cache.
  const std::int64_t frames = n < kernelLength_ ? 0 : (n - kernelLength_) / convStride_ + 1;
  std::vector<float> out(static_cast<std::size_t>(frames * phases_), 0.0f);
  for (std::int64_t f = 0; f < frames; ++f) {
    const float* window = buffer.data() + f * convStride_;
    for (std::int64_t p = 0; p < phases_; ++p) {
      out[f * phases_ + p] = dot(window, kernel_.data() + p * kernelLength_, kernelLength_);
    }
  }
  const auto target = static_cast<std::size_t>(
      std::ceil(static_cast<double>(newFreq_) / static_cast<double>(origFreq_) * static_cast<double>(m)));
  if (out.size() > target) out.resize(target);
  return out;
}

// Zeroed, not emptied: with no cached samples the next chunk would fall short of a full window and
// yield fewer frames.
void AudioStreamResampler::reset() { std::fill(cache_.begin(), cache_.end(), 0.0f); }

}  // namespace zorb::companions
