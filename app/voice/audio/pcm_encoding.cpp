/*
 * Turns captured float audio into the byte string a server takes, and measures its level.
 * convertToTargetFormat passes a buffer whose rate already matches straight to encodeBuffer, and
 * otherwise resamples it into a temporary mono buffer first. encodeBuffer then writes the first
 * channel sample by sample, using int16Sample for 16-bit output. Nothing is kept between calls, so
 * each buffer is converted on its own.
 */
#include "app/voice/audio/pcm_encoding.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/audio/audio_converter.h"

namespace zorb::voice {

std::int16_t int16Sample(float sample) {
  // The negated test also catches NaN, for which every comparison is false.
  if (!(sample < 1.0f)) return 32766;
  return static_cast<std::int16_t>(std::max(sample, -1.0f) * 32766.0f);
}

std::optional<std::string> encodeBuffer(const audio::PcmBuffer& buffer, AudioSampleFormat format) {
  if (!buffer.hasFloatData()) return std::nullopt;
  const auto samples = buffer.samples(0);
  std::string bytes;
  if (format == AudioSampleFormat::float32) {
    bytes.resize(samples.size() * 4);
    for (std::size_t i = 0; i < samples.size(); ++i) {
      std::uint32_t bits = 0;
      std::memcpy(&bits, &samples[i], 4);
      // Shifting out the lowest byte first keeps the output little-endian on any host.
      for (int b = 0; b < 4; ++b) bytes[i * 4 + b] = static_cast<char>((bits >> (8 * b)) & 0xff);
    }
    return bytes;
  }
  bytes.resize(samples.size() * 2);
  for (std::size_t i = 0; i < samples.size(); ++i) {
    // A sample of -1.0 gives -32766, which is 0x8002 as unsigned and is stored as 02 80.
    const auto v = static_cast<std::uint16_t>(int16Sample(samples[i]));
    bytes[i * 2] = static_cast<char>(v & 0xff);
    bytes[i * 2 + 1] = static_cast<char>(v >> 8);
  }
  return bytes;
}

std::optional<std::string> convertToTargetFormat(const audio::PcmBuffer& buffer, audio::AudioFormat captureFormat,
                                                 double targetSampleRate, AudioSampleFormat format) {
  if (captureFormat.sampleRate == targetSampleRate) return encodeBuffer(buffer, format);
  const audio::AudioFormat output{targetSampleRate, 1};
  auto converter = audio::AudioConverter::make(captureFormat, output);
  if (!converter || captureFormat.sampleRate <= 0) return std::nullopt;
  // 4800 frames at 48000 Hz become 24000 x 4800 / 48000 = 2400 frames at 24000 Hz.
  const auto capacity =
      static_cast<std::uint32_t>(targetSampleRate * buffer.frameLength() / captureFormat.sampleRate);
  audio::PcmBuffer converted(output, capacity);
  if (!(*converter)->fill(buffer, converted).ok()) return std::nullopt;
  return encodeBuffer(converted, format);
}

float averageAmplitude(const audio::PcmBuffer& buffer) {
  if (!buffer.hasFloatData() || buffer.frameLength() == 0) return 0.0f;
  double sum = 0;
  for (float s : buffer.samples(0)) sum += std::fabs(s);
  return static_cast<float>(sum / buffer.frameLength() * 10.0);
}

}  // namespace zorb::voice
