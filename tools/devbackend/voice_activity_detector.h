// VoiceActivityDetector: the voice peer's turn detection ("server_vad"): an
// energy detector over 20-millisecond frames of microphone audio.
//
// Speech starts once `startFrames` frames in a row are louder than
// `thresholdDbfs`; it stops after `silence` of quieter frames. The utterance
// handed over at the stop runs from `preRoll` before the start to the stop.
//
// Single-threaded value.
//
//   VoiceActivityDetector vad(24000);
//   for (auto& change : vad.process(samples)) if (change.stopped) transcribe(change.utterance);
#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <span>
#include <vector>

namespace zorb::devbackend {

class VoiceActivityDetector {
 public:
  struct Options {
    double thresholdDbfs = -40;
    int startFrames = 3;
    std::chrono::milliseconds silence{500};
    std::chrono::milliseconds preRoll{300};
  };
  struct Change {
    bool stopped = false;  // false: speech started
    double atSeconds = 0;  // position in the stream
    std::vector<float> utterance;  // with a stop
  };

  explicit VoiceActivityDetector(int sampleRate) : VoiceActivityDetector(sampleRate, Options{}) {}
  VoiceActivityDetector(int sampleRate, Options options);

  std::vector<Change> process(std::span<const float> samples);
  bool inSpeech() const { return inSpeech_; }

 private:
  void frame(std::span<const float> samples, std::vector<Change>& changes);

  int sampleRate_;
  Options options_;
  std::size_t frameSize_;
  std::vector<float> pending_;
  std::deque<float> history_;  // the pre-roll before speech
  std::vector<float> utterance_;
  bool inSpeech_ = false;
  int loudRun_ = 0;
  int quietRun_ = 0;
  std::size_t position_ = 0;
};

}  // namespace zorb::devbackend
