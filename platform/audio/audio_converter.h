// AudioConverter: turns float audio from one rate and channel count into
// another, with libspeexdsp's resampler. Channels are mixed down by averaging
// (to mono) or the first channel is copied (mono to more).
//
// Two ways to use one:
//  - `fill`: produces exactly the output buffer's capacity, asking for the
//    input again whenever it has used it up, as a converter whose input
//    provider always answers "has data" with the same buffer does;
//  - `process`: a stream; the filter state carries across calls, so chunks
//    join without clicks, and the output length follows the input.
//
// Threading: one converter belongs to one thread at a time.
//
//   auto converter = AudioConverter::make({48000, 1}, {24000, 1});
//   PcmBuffer out({24000, 1}, 4098);
//   (*converter)->fill(captured, out);   // out.frameLength() == 4098
#pragma once

#include <memory>
#include <vector>

#include "platform/audio/pcm_buffer.h"
#include "platform/runtime/result.h"

namespace zorb::audio {

class AudioConverter {
 public:
  // Fails for an invalid format on either side.
  static Result<std::unique_ptr<AudioConverter>> make(AudioFormat from, AudioFormat to, int quality = 4);
  ~AudioConverter();
  AudioConverter(const AudioConverter&) = delete;
  AudioConverter& operator=(const AudioConverter&) = delete;

  const AudioFormat& inputFormat() const { return from_; }
  const AudioFormat& outputFormat() const { return to_; }

  // Fills `output` to its capacity from `input` (repeated as needed). Fails
  // when the formats do not match the converter's or the input is empty.
  Result<void> fill(const PcmBuffer& input, PcmBuffer& output);
  // Converts `input` as the next piece of a stream.
  Result<std::shared_ptr<PcmBuffer>> process(const PcmBuffer& input);

 private:
  AudioConverter(AudioFormat from, AudioFormat to, void* state);
  // The input mixed to the output's channel layout, at the input rate.
  void mix(const PcmBuffer& input);

  AudioFormat from_;
  AudioFormat to_;
  void* state_ = nullptr;  // SpeexResamplerState*, null when the rates match
  std::vector<std::vector<float>> mixed_;
};

}  // namespace zorb::audio
