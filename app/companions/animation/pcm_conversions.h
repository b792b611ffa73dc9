// Conversions between PCM buffers and plain sample arrays for companion
// speech: buffer → floats (first channel; 16-bit interleaved data divided by
// 32767), floats → one-channel buffer, and the part of a buffer between two
// fractions of its length.
//
// Pure functions; any thread. Messages go to the diagnostic stream.
//   auto samples = makeFloatSamples(*buffer);
//   auto middle = extractSegment(*buffer, 0.25, 0.75);
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "platform/audio/pcm_buffer.h"

namespace zorb::companions {

// The first channel's filled samples; none for a buffer without float data.
std::optional<std::vector<float>> makeFloatSamples(const audio::PcmBuffer& buffer);
// Interleaved 16-bit data of `channelCount` channels and `frameLength` frames:
// all channel × frame values, each divided by 32767.
std::optional<std::vector<float>> makeFloatSamples(std::span<const std::int16_t> interleaved,
                                                   std::uint32_t channelCount, std::uint32_t frameLength);
// A filled buffer of the format holding the samples in its first channel.
std::shared_ptr<audio::PcmBuffer> makePCMBuffer(std::span<const float> samples, const audio::AudioFormat& format);
// The frames from ⌊start × length⌋ to ⌊end × length⌋ (fractions clamped to
// 0…1) of every channel; none when start ≥ end or no frame falls between.
std::shared_ptr<audio::PcmBuffer> extractSegment(const audio::PcmBuffer& buffer, double start, double end);

}  // namespace zorb::companions
