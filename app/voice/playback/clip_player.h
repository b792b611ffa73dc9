// ClipPlayer: what the clip trim bar needs of a media player: the clip's
// duration (which may fail to load), play, pause, seek and the current time.
//
// MediaClipPlayer plays a recorded clip's sound through an audio engine's
// file player; libavformat reads the clip (video or sound file) and tells
// its duration. A clip without sound plays silence for its length, so its
// time still runs. A file that is not playable media still makes a player,
// whose duration fails to load and which plays nothing.
//
// Threading: main loop. Ownership: borrows the engine, which must outlive
// the player.
//
//   auto player = MediaClipPlayer::make(engine, "clip.mp4");
//   if (auto seconds = player->loadDuration()) player->play();
#pragma once

#include <filesystem>
#include <memory>

#include "platform/audio/audio_engine.h"
#include "platform/audio/audio_file_player.h"
#include "platform/runtime/result.h"

namespace zorb::voice {

class ClipPlayer {
 public:
  virtual ~ClipPlayer() = default;
  virtual Result<double> loadDuration() = 0;
  virtual double currentTime() const = 0;
  virtual bool isPlaying() const = 0;
  virtual void play() = 0;
  virtual void pause() = 0;
  virtual void seek(double seconds) = 0;
};

class MediaClipPlayer final : public ClipPlayer {
 public:
  static std::unique_ptr<MediaClipPlayer> make(audio::AudioEngine& engine, const std::filesystem::path& clip);

  Result<double> loadDuration() override { return duration_; }
  double currentTime() const override;
  bool isPlaying() const override;
  void play() override;
  void pause() override;
  void seek(double seconds) override;

 private:
  explicit MediaClipPlayer(Result<double> duration) : duration_(std::move(duration)) {}
  Result<double> duration_;
  std::unique_ptr<audio::AudioFilePlayer> player_;
};

}  // namespace zorb::voice
