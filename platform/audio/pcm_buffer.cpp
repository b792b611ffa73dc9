/*
 * Allocates zeroed per-channel sample arrays and keeps the filled length within their capacity.
 */
#include "platform/audio/pcm_buffer.h"

#include <algorithm>
#include <cstdio>

namespace zorb::audio {

std::string AudioFormat::description() const {
  char text[80];
  std::snprintf(text, sizeof text, "<%u ch, %.0f Hz, Float32, deinterleaved>", channelCount, sampleRate);
  return text;
}

// The length stays 0 although the arrays are allocated, so `samples` is empty until
// `setFrameLength` is called.
PcmBuffer::PcmBuffer(AudioFormat format, std::uint32_t frameCapacity) : format_(format), capacity_(frameCapacity) {
  channels_.resize(format.channelCount);
  for (auto& channel : channels_) channel.assign(frameCapacity, 0.0f);
}

std::shared_ptr<PcmBuffer> PcmBuffer::mono(double sampleRate, std::span<const float> samples) {
  auto buffer = std::make_shared<PcmBuffer>(AudioFormat{sampleRate, 1}, static_cast<std::uint32_t>(samples.size()));
  std::copy(samples.begin(), samples.end(), buffer->channel(0));
  // Needed after the copy, or readers would see no frames.
  buffer->setFrameLength(static_cast<std::uint32_t>(samples.size()));
  return buffer;
}

// 5000 frames on a capacity of 4800 become 4800.
void PcmBuffer::setFrameLength(std::uint32_t frames) { length_ = std::min(frames, capacity_); }

}  // namespace zorb::audio
