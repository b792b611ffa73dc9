#include "app/ui/float_array.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zorb::appui {

std::vector<float> rmsBuckets(const std::vector<float>& samples, std::size_t bucketCount) {
  if (samples.empty() || bucketCount == 0) return {};
  const std::size_t size = samples.size() / bucketCount;
  std::vector<float> out(bucketCount, std::numeric_limits<float>::quiet_NaN());
  for (std::size_t i = 0; i < bucketCount; ++i) {
    const std::size_t begin = i * size;
    const std::size_t end = i + 1 == bucketCount ? samples.size() : begin + size;
    if (end <= begin) continue;
    double sum = 0;
    for (std::size_t k = begin; k < end; ++k) sum += static_cast<double>(samples[k]) * samples[k];
    out[i] = static_cast<float>(std::sqrt(sum / static_cast<double>(end - begin)));
  }
  return out;
}

std::vector<float> normalizedAboveThreshold(const std::vector<float>& samples, float factor) {
  if (samples.empty()) return samples;
  double mean = 0;
  for (float v : samples) mean += v;
  mean /= static_cast<double>(samples.size());
  double variance = 0;
  for (float v : samples) variance += (v - mean) * (v - mean);
  variance /= static_cast<double>(samples.size());
  const float threshold = static_cast<float>(mean + factor * std::sqrt(variance));
  std::vector<float> out(samples.size());
  std::transform(samples.begin(), samples.end(), out.begin(),
                 [threshold](float v) { return v < threshold ? 0.0f : v; });
  return out;
}

std::vector<std::vector<float>> slidingWindows(const std::vector<float>& samples, long length, long step) {
  const long count = static_cast<long>(samples.size());
  if (step < 1 || length < 1 || count < length) return {samples};
  std::vector<std::vector<float>> out;
  for (long start = 0; start < count; start += step) {
    const long end = std::min(start + length, count);
    out.emplace_back(samples.begin() + start, samples.begin() + end);
  }
  return out;
}

std::vector<float> minMaxNormalized(const std::vector<float>& samples) {
  if (samples.empty()) return samples;
  const auto [lo, hi] = std::minmax_element(samples.begin(), samples.end());
  const float min = *lo, max = *hi;
  if (!(min < max)) return samples;
  std::vector<float> out(samples.size());
  const float range = max - min;
  std::transform(samples.begin(), samples.end(), out.begin(), [=](float v) { return (v + -min) / range; });
  return out;
}

}  // namespace zorb::appui
