#include "platform/media/clock_player.h"

#include <algorithm>
#include <chrono>

namespace zorb::media {

Result<std::shared_ptr<ClockPlayer>> ClockPlayer::open(const std::filesystem::path& file, runtime::MainLoop& loop,
                                                       Kind kind) {
  auto reader = MediaReader::open(file);
  if (!reader) return reader.error();
  const MediaInfo info = (*reader)->info();
  if (kind == Kind::audio && !info.hasAudio) return Error("media", "no sound track in " + file.filename().string());
  if (kind == Kind::video && !info.hasVideo && !info.hasAudio) {
    return Error("media", "nothing to play in " + file.filename().string());
  }
  return std::shared_ptr<ClockPlayer>(new ClockPlayer(file, loop, info));
}

ClockPlayer::ClockPlayer(std::filesystem::path file, runtime::MainLoop& loop, MediaInfo info)
    : file_(std::move(file)), loop_(loop), info_(std::move(info)) {
  duration_ = info_.durationSeconds > 0 ? info_.durationSeconds : info_.audioDurationSeconds;
}

double ClockPlayer::clockSeconds() const {
  return std::chrono::duration<double>(loop_.clock().now().time_since_epoch()).count();
}

double ClockPlayer::currentTime() const {
  if (!playing_) return position_;
  return std::min(duration(), position_ + (clockSeconds() - startedAt_));
}

void ClockPlayer::setCurrentTime(double seconds) {
  position_ = std::clamp(seconds, 0.0, duration());
  startedAt_ = clockSeconds();
  if (playing_) scheduleEnd();
}

void ClockPlayer::play() {
  if (playing_ || !hasItem_) return;
  if (position_ >= duration()) return;
  playing_ = true;
  ++playCount_;
  startedAt_ = clockSeconds();
  scheduleEnd();
}

void ClockPlayer::pause() {
  if (!playing_) return;
  position_ = currentTime();
  playing_ = false;
  endTimer_.cancel();
}

void ClockPlayer::replaceItemWithNone() {
  pause();
  hasItem_ = false;
  position_ = 0;
}

void ClockPlayer::scheduleEnd() {
  endTimer_.cancel();
  const double remaining = std::max(0.0, duration() - position_);
  std::weak_ptr<ClockPlayer> weak = weak_from_this();
  endTimer_ = loop_.scheduleTimer(std::chrono::duration_cast<runtime::Clock::Duration>(
                                      std::chrono::duration<double>(remaining)),
                                  false, [weak] {
                                    if (auto self = weak.lock()) self->reachEnd();
                                  });
}

void ClockPlayer::reachEnd() {
  if (!playing_) return;
  position_ = duration();
  playing_ = false;
  if (onEnd_) {
    auto onEnd = onEnd_;  // the callback may replace it
    onEnd();
  }
}

}  // namespace zorb::media
