// Operations on arrays of 32-bit floats for the audio-to-animation path:
// RMS of equal buckets, zero-fill below mean + factor x deviation, sliding
// windows and min-max scaling. Each returns a new array.
//
// Pure functions; any thread.
//
//   auto levels = minMaxNormalized(rmsBuckets(samples, 32));
#pragma once

#include <cstddef>
#include <vector>

namespace zorb::appui {

// One RMS per bucket; the last bucket also takes the remainder. A bucket
// with no samples (fewer samples than buckets) is NaN.
std::vector<float> rmsBuckets(const std::vector<float>& samples, std::size_t bucketCount);

// Elements below mean + factor x population deviation become 0; the others
// keep their values.
std::vector<float> normalizedAboveThreshold(const std::vector<float>& samples, float factor);

// Windows of `length` starting every `step` positions (shorter near the end);
// the whole array as one window when length or step is below 1 or the array
// is shorter than one window.
std::vector<std::vector<float>> slidingWindows(const std::vector<float>& samples, long length, long step);

// Scaled to 0...1; a constant array is returned unchanged.
std::vector<float> minMaxNormalized(const std::vector<float>& samples);

}  // namespace zorb::appui
