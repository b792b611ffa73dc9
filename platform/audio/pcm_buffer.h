// PcmBuffer: a block of float audio, one sample array per channel, with a
// capacity and a filled length in frames.
//
// Buffers travel between the capture device, taps, converters, players and
// the output as shared pointers to const once filled (`SharedPcmBuffer`), so
// handing one to several listeners copies nothing.
//
// Threading: a buffer being filled belongs to one thread; a shared one is
// read-only and may be read from any thread.
//
//   auto buffer = std::make_shared<PcmBuffer>(AudioFormat{48000, 1}, 4800);
//   std::fill_n(buffer->channel(0), 4800, 0.25f);
//   buffer->setFrameLength(4800);
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/audio/audio_format.h"

namespace zorb::audio {

class PcmBuffer {
 public:
  // An empty buffer of `frameCapacity` frames; a format without channels
  // gives a buffer without sample data.
  PcmBuffer(AudioFormat format, std::uint32_t frameCapacity);
  // A one-channel buffer holding `samples`, filled.
  static std::shared_ptr<PcmBuffer> mono(double sampleRate, std::span<const float> samples);

  const AudioFormat& format() const { return format_; }
  std::uint32_t frameCapacity() const { return capacity_; }
  std::uint32_t frameLength() const { return length_; }
  // Clamped to the capacity.
  void setFrameLength(std::uint32_t frames);

  // False when the buffer has no channels (no float data to read).
  bool hasFloatData() const { return !channels_.empty(); }
  float* channel(std::uint32_t index) { return channels_[index].data(); }
  const float* channel(std::uint32_t index) const { return channels_[index].data(); }
  // The filled samples of one channel.
  std::span<const float> samples(std::uint32_t index) const { return {channels_[index].data(), length_}; }

  double durationSeconds() const { return format_.sampleRate > 0 ? length_ / format_.sampleRate : 0; }

 private:
  AudioFormat format_;
  std::uint32_t capacity_ = 0;
  std::uint32_t length_ = 0;
  std::vector<std::vector<float>> channels_;
};

using SharedPcmBuffer = std::shared_ptr<const PcmBuffer>;

}  // namespace zorb::audio
