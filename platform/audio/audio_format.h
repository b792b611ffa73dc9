// AudioFormat: the sample rate and channel count of non-interleaved 32-bit
// float audio, the one in-memory sample layout of the audio layer.
//
// A format may be invalid (a rate or a channel count of 0), as a device that
// is not ready reports it; `isValid` tells, and `description` names it for
// log lines ("<1 ch, 48000 Hz, Float32>").
//
// Plain value; any thread.
#pragma once

#include <cstdint>
#include <string>

namespace zorb::audio {

struct AudioFormat {
  double sampleRate = 0;
  std::uint32_t channelCount = 0;

  bool isValid() const { return sampleRate > 0 && channelCount > 0; }
  std::string description() const;

  friend bool operator==(const AudioFormat&, const AudioFormat&) = default;
};

}  // namespace zorb::audio
