// AudioClient: which realtime audio client a voice session speaks to; it
// fixes the microphone's target format (`oai`: 24000 Hz 16-bit, `orda`:
// 48000 Hz float).
//
// Plain value; any thread.
#pragma once

#include <cstdint>

namespace zorb::voice {

enum class AudioClient : std::uint8_t { oai, orda };

}  // namespace zorb::voice
