// AudioFilePlayer: plays a whole sound file held in memory through a player
// node of an engine: duration, current time (settable), volume, rate and an
// end-of-playback callback.
//
// Threading: every method may be called from any thread; the end callback
// runs on the engine's device loop.
// Ownership: borrows the engine, which must outlive the player; the player
// detaches its node when destroyed.
//
//   auto player = AudioFilePlayer::make(engine, wavBytes);
//   (*player)->setOnEnd([] { ... });
//   (*player)->play();
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <span>

#include "platform/audio/audio_engine.h"
#include "platform/runtime/result.h"

namespace zorb::audio {

class AudioFilePlayer {
 public:
  // Fails when the bytes are not a readable sound file.
  static Result<std::unique_ptr<AudioFilePlayer>> make(AudioEngine& engine, std::span<const std::uint8_t> bytes);
  ~AudioFilePlayer();
  AudioFilePlayer(const AudioFilePlayer&) = delete;
  AudioFilePlayer& operator=(const AudioFilePlayer&) = delete;

  double duration() const;
  double currentTime() const;
  // Clamped to 0 ... duration; keeps playing when playing.
  void setCurrentTime(double seconds);
  bool isPlaying() const;
  // Starts the engine when it is not running; false when it cannot start.
  bool play();
  void pause();
  void stop();
  void setVolume(float volume);
  float volume() const;
  void setRate(double rate);
  // Runs when playback reaches the end of the file.
  void setOnEnd(std::function<void()> onEnd);

 private:
  AudioFilePlayer(AudioEngine& engine, std::shared_ptr<PcmBuffer> audio);
  void scheduleFrom(double seconds);

  AudioEngine& engine_;
  std::shared_ptr<const PcmBuffer> audio_;
  AudioPlayerNode& node_;
  mutable std::mutex mutex_;
  double offset_ = 0;  // file time at which the node's time is zero
  bool ended_ = false;
  std::uint64_t generation_ = 0;
  std::shared_ptr<std::function<void()>> onEnd_ = std::make_shared<std::function<void()>>();
};

}  // namespace zorb::audio
