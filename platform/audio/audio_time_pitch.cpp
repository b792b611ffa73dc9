/*
 * Feeds samples to a librubberband stretcher and drains what it has ready. The rate and the pitch
 * are set separately on the same state, and `process` skips the stretcher while both are neutral.
 */
#include "platform/audio/audio_time_pitch.h"

#include <rubberband/rubberband-c.h>

#include <cmath>

namespace zorb::audio {

namespace {

RubberBandState stretcher(void* state) { return static_cast<RubberBandState>(state); }

}  // namespace

AudioTimePitch::AudioTimePitch(double sampleRate, unsigned channels) : sampleRate_(sampleRate), channels_(channels) {
  rubberband_set_default_debug_level(0);
  state_ = rubberband_new(static_cast<unsigned>(sampleRate), channels,
                          RubberBandOptionProcessRealTime | RubberBandOptionPitchHighConsistency, 1.0, 1.0);
}

AudioTimePitch::~AudioTimePitch() {
  if (state_ != nullptr) rubberband_delete(stretcher(state_));
}

void AudioTimePitch::setRate(double rate) {
  // Written as a negated test so that NaN is refused too.
  if (!(rate > 0)) return;
  rate_ = rate;
  // The library's time ratio is output length over input length, the inverse of the rate: rate 2
  // gives 0.5.
  rubberband_set_time_ratio(stretcher(state_), 1.0 / rate);
}

void AudioTimePitch::setPitch(double cents) {
  pitchCents_ = cents;
  // 1200 cents are one octave: 1200 gives a scale of 2, and -1200 gives 0.5.
  rubberband_set_pitch_scale(stretcher(state_), std::pow(2.0, cents / 1200.0));
}

void AudioTimePitch::reset() { rubberband_reset(stretcher(state_)); }

std::vector<float> AudioTimePitch::process(std::span<const float> input) {
  if (passthrough()) return {input.begin(), input.end()};
  // The stretcher needs data for each of its channels, so all of them get a copy of the input.
  std::vector<std::vector<float>> channels(channels_, std::vector<float>(input.begin(), input.end()));
  std::vector<const float*> in(channels_);
  for (unsigned c = 0; c < channels_; ++c) in[c] = channels[c].data();
  rubberband_process(stretcher(state_), in.data(), static_cast<unsigned>(input.size()), 0);
  std::vector<float> out;
  // Asks again after each retrieval, since more output may be ready.
  for (int available = rubberband_available(stretcher(state_)); available > 0;
       available = rubberband_available(stretcher(state_))) {
    std::vector<std::vector<float>> retrieved(channels_, std::vector<float>(static_cast<std::size_t>(available)));
    std::vector<float*> outs(channels_);
    for (unsigned c = 0; c < channels_; ++c) outs[c] = retrieved[c].data();
    const unsigned got = rubberband_retrieve(stretcher(state_), outs.data(), static_cast<unsigned>(available));
    out.insert(out.end(), retrieved[0].begin(), retrieved[0].begin() + got);
    // Prevents an endless loop if frames are reported but none are delivered.
    if (got == 0) break;
  }
  return out;
}

}  // namespace zorb::audio
