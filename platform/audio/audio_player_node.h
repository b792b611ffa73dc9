// AudioPlayerNode: a source in the audio engine that plays scheduled float
// buffers in order, through its own time-pitch unit, into the engine's main
// mix (the output).
//
// `scheduleBuffer` queues a buffer with an optional played-back callback,
// which runs on the device loop once the buffer's last frame has been
// played. `play` starts or resumes; `pause` keeps the queue and the
// position; `stop` drops the queue (dropped buffers' callbacks never run)
// and sets the node's time back to zero. `playerTimeSeconds` is the amount of
// scheduled audio played since the last stop, in the buffers' own time, or
// none before the node has played since then. The volume scales the output.
//
// Threading: every method may be called from any thread; the engine renders
// the node on its device loop.
// Ownership: created and owned by its engine (`AudioEngine::attachPlayer`).
//
//   auto& node = engine.attachPlayer({24000, 1});
//   node.scheduleBuffer(buffer, [] { ... });
//   node.play();
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/audio/audio_converter.h"
#include "platform/audio/audio_time_pitch.h"
#include "platform/audio/pcm_buffer.h"

namespace zorb::audio {

class AudioPlayerNode {
 public:
  using Completion = std::function<void()>;

  // `waking`, when set, runs before each `scheduleBuffer` and `play` takes
  // effect, outside the node's lock: the engine's devices catch up then.
  AudioPlayerNode(AudioFormat format, double outputSampleRate, std::function<void()> waking = nullptr);
  ~AudioPlayerNode();
  AudioPlayerNode(const AudioPlayerNode&) = delete;
  AudioPlayerNode& operator=(const AudioPlayerNode&) = delete;

  const AudioFormat& format() const { return format_; }
  // Reconnects the node with another format: what was queued in the old
  // one is dropped (its callbacks never run); the same format keeps it.
  // Channels beyond the first are mixed down to the engine's mono output.
  void setFormat(AudioFormat format);
  // Buffers in another format than the node's are refused (nothing queued).
  bool scheduleBuffer(const SharedPcmBuffer& buffer, Completion playedBack = nullptr);
  void play();
  void pause();
  void stop();
  bool isPlaying() const;
  void setVolume(float volume);
  float volume() const;
  // The time-pitch unit's rate and pitch (cents).
  void setRate(double rate);
  double rate() const;
  void setPitch(double cents);
  std::optional<double> playerTimeSeconds() const;
  // Frames scheduled and not yet played.
  std::size_t queuedFrames() const;

  // Whether rendering adds nothing now: paused, or nothing left to play.
  bool isSilent() const;
  // Called by the engine: the next `frames` at the output rate, mixed into
  // `out`; completions of buffers that finished are appended to `finished`.
  void render(std::vector<float>& out, std::vector<Completion>& finished);

 private:
  struct Item {
    SharedPcmBuffer buffer;
    std::size_t offset = 0;
    Completion playedBack;
  };
  AudioFormat format_;
  double outputRate_;
  std::function<void()> waking_;
  mutable std::mutex mutex_;
  std::deque<Item> queue_;
  std::deque<float> ready_;  // at the output rate
  bool playing_ = false;
  bool hasPlayed_ = false;
  float volume_ = 1.0f;
  std::uint64_t framesPlayed_ = 0;
  std::unique_ptr<AudioTimePitch> timePitch_;
  std::unique_ptr<AudioConverter> toOutput_;
};

}  // namespace zorb::audio
