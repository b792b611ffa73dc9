/*
 * Copies samples between PCM buffers and plain float vectors and cuts a fraction range out of a
 * buffer. Results are newly allocated and share no storage with the input; input that cannot be
 * converted gives nullopt or a null pointer.
 */
#include "app/companions/animation/pcm_conversions.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <limits>

namespace zorb::companions {

std::optional<std::vector<float>> makeFloatSamples(const audio::PcmBuffer& buffer) {
  if (!buffer.hasFloatData()) return std::nullopt;
  auto samples = buffer.samples(0);
  return std::vector<float>(samples.begin(), samples.end());
}

std::optional<std::vector<float>> makeFloatSamples(std::span<const std::int16_t> interleaved,
                                                   std::uint32_t channelCount, std::uint32_t frameLength) {
  // Widened before multiplying, so the product is not cut to 32 bits.
  const std::size_t n = static_cast<std::size_t>(channelCount) * frameLength;
  if (n > interleaved.size()) return std::nullopt;  // the data is shorter than it claims
  std::vector<float> out(n);
  // 32767 becomes exactly 1, while -32768 lands slightly below -1.
  for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<float>(interleaved[i]) / 32767.0f;
  return out;
}

std::shared_ptr<audio::PcmBuffer> makePCMBuffer(std::span<const float> samples, const audio::AudioFormat& format) {
  // The frame count is 32-bit, so a longer input is refused before the cast could shorten it.
  if (samples.size() > std::numeric_limits<std::uint32_t>::max()) return nullptr;
  auto buffer = std::make_shared<audio::PcmBuffer>(format, static_cast<std::uint32_t>(samples.size()));
  buffer->setFrameLength(buffer->frameCapacity());
  if (!buffer->hasFloatData()) return nullptr;
  std::copy(samples.begin(), samples.end(), buffer->channel(0));
  return buffer;
}

std::shared_ptr<audio::PcmBuffer> extractSegment(const audio::PcmBuffer& buffer, double start, double end) {
  // The negated test also turns away NaN fractions.
  if (!(start < end)) return nullptr;
  start = std::clamp(start, 0.0, 1.0);
  end = std::clamp(end, 0.0, 1.0);
  const auto length = static_cast<double>(buffer.frameLength());
  const auto startFrame = static_cast<std::uint32_t>(start * length);
  const auto endFrame = static_cast<std::uint32_t>(end * length);
  // Rounding down or clamping can leave nothing: with 10 frames, 0.51 to 0.58 gives 5 and 5, and
  // 1.2 to 1.5 clamps both ends to 10.
  if (startFrame >= endFrame) {
    std::cerr << "Invalid frame count, nothing to extract.\n";
    return nullptr;
  }
  auto out = std::make_shared<audio::PcmBuffer>(buffer.format(), endFrame - startFrame);
  out->setFrameLength(out->frameCapacity());
  if (buffer.hasFloatData() && out->hasFloatData()) {
    for (std::uint32_t c = 0; c < buffer.format().channelCount; ++c) {
      std::copy_n(buffer.channel(c) + startFrame, endFrame - startFrame, out->channel(c));
    }
  }
  return out;
}

}  // namespace zorb::companions
