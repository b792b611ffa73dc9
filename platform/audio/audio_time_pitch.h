// AudioTimePitch: changes the playback rate of a mono or multi-channel float
// stream without changing its pitch, with librubberband in real-time mode.
// At rate 1 it passes samples through untouched.
//
// `process` takes the next input and returns what is ready: about
// input / rate frames once the stretcher has filled (it holds some latency).
//
// Threading: one unit belongs to one thread at a time.
//
//   AudioTimePitch unit(24000, 1);
//   unit.setRate(1.5);
//   auto out = unit.process(samples);
#pragma once

#include <span>
#include <vector>

namespace zorb::audio {

class AudioTimePitch {
 public:
  AudioTimePitch(double sampleRate, unsigned channels);
  ~AudioTimePitch();
  AudioTimePitch(const AudioTimePitch&) = delete;
  AudioTimePitch& operator=(const AudioTimePitch&) = delete;

  double rate() const { return rate_; }
  // Rates at or below 0 are ignored.
  void setRate(double rate);
  // Pitch shift in cents (0: none).
  void setPitch(double cents);
  // Drops what the stretcher holds.
  void reset();

  // Mono convenience: first channel in, first channel out.
  std::vector<float> process(std::span<const float> input);

 private:
  bool passthrough() const { return rate_ == 1.0 && pitchCents_ == 0.0; }
  double sampleRate_;
  unsigned channels_;
  double rate_ = 1.0;
  double pitchCents_ = 0.0;
  void* state_ = nullptr;  // RubberBandState
};

}  // namespace zorb::audio
