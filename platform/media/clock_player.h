// ClockPlayer: playback of one media file timed on a main loop's clock. There
// is no sound device: the player keeps the position, rate, volume and status
// a real player would have, and tells when playback reaches the file's end.
//
// `open` probes the file first (duration, tracks) and fails for a file that
// cannot be read or, as a sound player (`Kind::audio`), has no sound track.
// Playing advances the position with the clock; at the end the player stops
// there (paused) and runs the end callback on the loop. `replaceItemWithNone`
// drops the file: the player then has no duration and never plays again.
//
// Lives on the main loop. Timers hold the player weakly.
//
//   auto player = ClockPlayer::open(path, loop, ClockPlayer::Kind::video);
//   (*player)->setOnEnd([] { ... });
//   (*player)->play();
#pragma once

#include <filesystem>
#include <functional>
#include <memory>

#include "platform/media/media_reader.h"
#include "platform/runtime/cancellable.h"
#include "platform/runtime/main_loop.h"
#include "platform/runtime/result.h"

namespace zorb::media {

class ClockPlayer : public std::enable_shared_from_this<ClockPlayer> {
 public:
  enum class Kind { video, audio };
  enum class TimeControlStatus { paused, playing };

  static Result<std::shared_ptr<ClockPlayer>> open(const std::filesystem::path& file, runtime::MainLoop& loop,
                                                   Kind kind);
  ClockPlayer(const ClockPlayer&) = delete;
  ClockPlayer& operator=(const ClockPlayer&) = delete;

  const std::filesystem::path& file() const { return file_; }
  const MediaInfo& info() const { return info_; }
  bool hasItem() const { return hasItem_; }
  double duration() const { return hasItem_ ? duration_ : 0; }

  // Seconds from the start, moving with the clock while playing.
  double currentTime() const;
  // Clamped to 0 ... duration; playback goes on from there.
  void setCurrentTime(double seconds);
  void seekToZero() { setCurrentTime(0); }

  // Starting at the end replays nothing: the player stays at the end.
  void play();
  void pause();
  // As pause; for sound players, whose stop keeps the position too.
  void stop() { pause(); }
  TimeControlStatus timeControlStatus() const { return playing_ ? TimeControlStatus::playing : TimeControlStatus::paused; }
  bool isPlaying() const { return playing_; }
  double rate() const { return playing_ ? 1.0 : 0.0; }

  float volume() const { return volume_; }
  void setVolume(float volume) { volume_ = volume; }

  void replaceItemWithNone();
  // Runs on the loop when playing reaches the end.
  void setOnEnd(std::function<void()> onEnd) { onEnd_ = std::move(onEnd); }

  // How often play() started playback: a record for tests and tools.
  int playCount() const { return playCount_; }

 private:
  ClockPlayer(std::filesystem::path file, runtime::MainLoop& loop, MediaInfo info);
  double clockSeconds() const;
  void scheduleEnd();
  void reachEnd();

  std::filesystem::path file_;
  runtime::MainLoop& loop_;
  MediaInfo info_;
  double duration_ = 0;
  bool hasItem_ = true;
  bool playing_ = false;
  double position_ = 0;      // when paused, or at startedAt_
  double startedAt_ = 0;     // clock seconds when playback last started
  float volume_ = 1;
  int playCount_ = 0;
  runtime::Cancellable endTimer_;
  std::function<void()> onEnd_;
};

}  // namespace zorb::media
