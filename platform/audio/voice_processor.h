// VoiceProcessor: the voice processing of the input path, with libspeexdsp:
// an echo canceller that takes the rendered output as its reference, then
// residual echo suppression, optional noise suppression (off unless asked
// for) and automatic gain control (held while the far end
// plays, so it never lifts the echo's residue).
//
// It works in 10-millisecond frames and hands back as many samples as it is
// given, two frames late: one in its own frame buffer (the first frame out
// is silence), one in the suppressor's overlap. The reference is
// what the output played, pushed as it is rendered; a capture frame with no
// reference waiting is processed against silence. While the reference has
// been silent for longer than the canceller's tail there is no echo to
// remove, and the canceller does no work: the capture goes on to the
// suppression and gain control as it is, until the reference sounds again.
// Digital silence from the microphone passes as silence without their work.
//
// Threading: one processor belongs to the capture thread; `pushReference`
// may be called from the render side, it takes a lock.
//
//   VoiceProcessor processor(48000);
//   processor.pushReference(played);   // output side
//   processor.process(captured);        // in place
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

namespace zorb::audio {

class VoiceProcessor {
 public:
  explicit VoiceProcessor(double sampleRate);
  ~VoiceProcessor();
  VoiceProcessor(const VoiceProcessor&) = delete;
  VoiceProcessor& operator=(const VoiceProcessor&) = delete;

  void setAutomaticGainControl(bool on);
  void setNoiseSuppression(bool on);
  bool automaticGainControl() const { return agc_; }

  // Samples the output rendered, in order, at the processor's rate.
  void pushReference(std::span<const float> rendered);
  // Processes `samples` in place (see the header comment for the delay).
  void process(std::span<float> samples);

  std::size_t frameSize() const { return frame_; }
  // The echo canceller's tail, in frames.
  static constexpr std::size_t kTailFrames = 13;
  // How many frames the echo canceller, and the suppression and gain
  // control after it, have worked on so far.
  std::uint64_t framesCancelled() const { return framesCancelled_; }
  std::uint64_t framesSuppressed() const { return framesSuppressed_; }

 private:
  void processFrame();

  std::size_t frame_;
  bool agc_ = false;
  bool agcApplied_ = false;  // off while the far end plays
  std::size_t silentReferenceFrames_ = 0;  // in a row, up to the last frame
  std::size_t silentCleanedFrames_ = 0;  // the same for the canceller's output
  std::uint64_t framesCancelled_ = 0;
  std::uint64_t framesSuppressed_ = 0;
  struct Speex;
  std::unique_ptr<Speex> speex_;
  std::mutex referenceMutex_;
  std::deque<float> reference_;
  std::vector<float> pendingIn_;
  std::deque<float> pendingOut_;
};

}  // namespace zorb::audio
