// AudioSampleFormat: the sample format of audio bytes handed on from a
// capture: signed 16-bit or 32-bit float, little-endian, mono.
//
// Plain value; any thread.
#pragma once

#include <cstdint>

namespace zorb::voice {

enum class AudioSampleFormat : std::uint8_t { int16, float32 };

}  // namespace zorb::voice
