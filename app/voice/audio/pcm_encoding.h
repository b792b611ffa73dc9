// The capture-side audio conversions that the microphone streamer and the
// dictation controller share: a captured float buffer to the bytes a server
// expects (rate, 16-bit or float samples, first channel only) and its level.
//
// 16-bit samples scale by 32766, not 32767: a sample that is not below 1
// (NaN included) becomes 32766, others max(s, -1) x 32766 truncated toward
// zero, so full scale maps to +-32766.
//
// Free functions; any thread.
//
//   auto bytes = convertToTargetFormat(*buffer, buffer->format(), 24000, AudioSampleFormat::int16);
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "app/voice/dictation/audio_sample_format.h"
#include "platform/audio/pcm_buffer.h"

namespace zorb::voice {

// One float sample as a 16-bit value by the rule above.
std::int16_t int16Sample(float sample);

// The first channel's samples as little-endian bytes in `format`; none when
// the buffer has no float data.
std::optional<std::string> encodeBuffer(const audio::PcmBuffer& buffer, AudioSampleFormat format);

// The buffer at `targetSampleRate`, mono, encoded; unchanged (first channel)
// when the capture rate already matches. A new converter and an output
// buffer of targetRate x frames / captureRate frames (truncated) are made
// for each buffer; none when either cannot be made or conversion fails.
std::optional<std::string> convertToTargetFormat(const audio::PcmBuffer& buffer, audio::AudioFormat captureFormat,
                                                 double targetSampleRate, AudioSampleFormat format);

// Ten times the mean magnitude of the first channel; 0 without data or
// frames. Not clamped.
float averageAmplitude(const audio::PcmBuffer& buffer);

}  // namespace zorb::voice
