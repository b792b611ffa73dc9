/*
 * Converts float audio in two stages: mix() brings the channels to the output's layout at the
 * input rate, then each channel goes through a speex resampler, or is copied when the rates are
 * equal. fill() feeds the same input again and again until the output is full, while process()
 * converts it once. Both overwrite the mixed channels kept in the object and advance the same
 * filter state, so a result depends on earlier calls.
 */
#include "platform/audio/audio_converter.h"

#include <speex/speex_resampler.h>

#include <algorithm>

namespace zorb::audio {
namespace {

constexpr const char* kConverterDomain = "audio.converter";

SpeexResamplerState* resampler(void* state) { return static_cast<SpeexResamplerState*>(state); }

}  // namespace

Result<std::unique_ptr<AudioConverter>> AudioConverter::make(AudioFormat from, AudioFormat to, int quality) {
  if (!from.isValid() || !to.isValid()) {
    return Error(kConverterDomain, "cannot convert " + from.description() + " to " + to.description());
  }
  void* state = nullptr;
  // The resampler works after the mix, so it is made for the output's channel count. A null state
  // tells fill() and process() to copy.
  if (from.sampleRate != to.sampleRate) {
    int error = 0;
    state = speex_resampler_init(to.channelCount, static_cast<spx_uint32_t>(from.sampleRate),
                                 static_cast<spx_uint32_t>(to.sampleRate), std::clamp(quality, 0, 10), &error);
    if (state == nullptr) return Error(kConverterDomain, speex_resampler_strerror(error), error);
    speex_resampler_skip_zeros(resampler(state));
  }
  return std::unique_ptr<AudioConverter>(new AudioConverter(from, to, state));
}

AudioConverter::AudioConverter(AudioFormat from, AudioFormat to, void* state) : from_(from), to_(to), state_(state) {
  mixed_.resize(to.channelCount);
}

AudioConverter::~AudioConverter() {
  if (state_ != nullptr) speex_resampler_destroy(resampler(state_));
}

void AudioConverter::mix(const PcmBuffer& input) {
  const std::uint32_t frames = input.frameLength();
  const std::uint32_t inChannels = input.format().channelCount;
  // To mono, each input channel adds its share: 0.6 and 0.2 give 0.4. Otherwise channels are
  // matched by number and the last input channel stands in for missing ones, so stereo to four
  // channels takes 0, 1, 1, 1.
  for (std::uint32_t c = 0; c < to_.channelCount; ++c) {
    auto& out = mixed_[c];
    out.assign(frames, 0.0f);
    if (to_.channelCount == 1 && inChannels > 1) {
      for (std::uint32_t ic = 0; ic < inChannels; ++ic) {
        const float* in = input.channel(ic);
        for (std::uint32_t f = 0; f < frames; ++f) out[f] += in[f] / static_cast<float>(inChannels);
      }
    } else {
      const float* in = input.channel(std::min(c, inChannels - 1));
      std::copy(in, in + frames, out.begin());
    }
  }
}

Result<void> AudioConverter::fill(const PcmBuffer& input, PcmBuffer& output) {
  if (!input.hasFloatData() || input.format() != from_ || output.format() != to_) {
    return Error(kConverterDomain, "buffer formats do not match the converter");
  }
  if (input.frameLength() == 0) return Error(kConverterDomain, "no input frames");
  mix(input);
  // At equal rates 100 input frames fill a capacity of 4098 in 41 passes, the last giving 98. A
  // capacity beyond 64 passes, 6400 frames here, ends in the error below.
  const std::uint32_t capacity = output.frameCapacity();
  std::uint32_t written = 0;
  // Bounded: each pass consumes the whole input and yields at least one frame
  // once the filter is primed.
  for (int pass = 0; written < capacity && pass < 64; ++pass) {
    std::uint32_t produced = 0;
    for (std::uint32_t c = 0; c < to_.channelCount; ++c) {
      // Speex overwrites both lengths with the frames it read and wrote, so they are set anew for
      // each channel.
      spx_uint32_t inLen = input.frameLength();
      spx_uint32_t outLen = capacity - written;
      if (state_ == nullptr) {
        outLen = std::min(inLen, outLen);
        std::copy_n(mixed_[c].data(), outLen, output.channel(c) + written);
      } else {
        speex_resampler_process_float(resampler(state_), c, mixed_[c].data(), &inLen, output.channel(c) + written,
                                      &outLen);
      }
      produced = outLen;
    }
    written += produced;
  }
  output.setFrameLength(written);
  if (written < capacity) return Error(kConverterDomain, "the converter produced too few frames");
  return {};
}

Result<std::shared_ptr<PcmBuffer>> AudioConverter::process(const PcmBuffer& input) {
  if (!input.hasFloatData() || input.format() != from_) return Error(kConverterDomain, "buffer format does not match the converter");
  mix(input);
  // 480 frames from 48000 to 24000 Hz make 240; the 16 extra leave room for a count that varies
  // slightly between calls.
  const auto expected =
      static_cast<std::uint32_t>(static_cast<double>(input.frameLength()) * to_.sampleRate / from_.sampleRate) + 16;
  auto output = std::make_shared<PcmBuffer>(to_, expected);
  std::uint32_t produced = 0;
  for (std::uint32_t c = 0; c < to_.channelCount; ++c) {
    spx_uint32_t inLen = input.frameLength();
    spx_uint32_t outLen = expected;
    if (state_ == nullptr) {
      outLen = std::min(inLen, outLen);
      std::copy_n(mixed_[c].data(), outLen, output->channel(c));
    } else {
      speex_resampler_process_float(resampler(state_), c, mixed_[c].data(), &inLen, output->channel(c), &outLen);
    }
    produced = outLen;
  }
  output->setFrameLength(produced);
  return output;
}

}  // namespace zorb::audio
