// AudioStreamResampler: mono float audio from one rate to another, chunk by
// chunk, with a polyphase windowed-sinc kernel over the rates reduced by
// 3000 and a kept tail of the previous input (the cache) so chunks join
// without gaps in the filter state.
//
// A chunk of m samples yields phases × ⌊m ÷ stride⌋ samples (24000 → 15000 Hz:
// 5 for every 8), cut to ⌈new ÷ orig × m⌉; leftover samples stay only in the
// cache and shift the frame grid. The output lags by `width` input samples.
//
// Rates below 3000 Hz cannot be reduced: `make` refuses them with an error.
//
// Not thread-safe: its owner's serial context only.
//   auto r = AudioStreamResampler::make(24000, 15000, 6, 0.99, Window::hann());
//   auto out = (*r)->process(chunk);
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/runtime/result.h"

namespace zorb::companions {

class AudioStreamResampler {
 public:
  struct Window {
    enum class Kind { kaiser, hann };
    Kind kind = Kind::hann;
    double beta = 0;
    static Window hann() { return {}; }
    static Window kaiser(double beta) { return {Kind::kaiser, beta}; }
    friend bool operator==(const Window& a, const Window& b) {
      return a.kind == b.kind && (a.kind == Kind::hann || a.beta == b.beta);
    }
  };

  struct Kernel {
    std::vector<double> coefficients;
    std::int64_t kernelLength = 0;
    std::int64_t causalPadding = 0;
  };

  static Result<std::unique_ptr<AudioStreamResampler>> make(std::int64_t origFreq, std::int64_t newFreq,
                                                            std::int64_t lowpassWidth, double rolloff, Window window);

  std::vector<float> process(std::span<const float> chunk);
  void reset();

  static Kernel makeKernel(std::int64_t origFreq, std::int64_t newFreq, std::int64_t gcd, std::int64_t lowpassWidth,
                           Window window, double rolloff);
  static double besselI0(double x);

  std::int64_t origFreq() const { return origFreq_; }
  std::int64_t newFreq() const { return newFreq_; }
  std::int64_t convStride() const { return convStride_; }
  std::int64_t phases() const { return phases_; }
  std::int64_t kernelLength() const { return kernelLength_; }
  std::int64_t causalPadding() const { return causalPadding_; }
  const std::vector<float>& kernel() const { return kernel_; }
  const std::vector<float>& cache() const { return cache_; }

 private:
  AudioStreamResampler() = default;
  std::int64_t origFreq_ = 0;
  std::int64_t newFreq_ = 0;
  std::int64_t gcdValue_ = 3000;
  std::int64_t convStride_ = 0;
  std::int64_t phases_ = 0;
  std::int64_t kernelLength_ = 0;
  std::int64_t causalPadding_ = 0;
  std::vector<float> kernel_;
  std::vector<float> cache_;
  std::int64_t lowpassWidth_ = 0;
  double rolloff_ = 0;
  Window window_;
};

}  // namespace zorb::companions
