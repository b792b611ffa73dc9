/*
 * Keeps a playing flag in step with a video player and pauses the video while the app is away.
 * Play and pause only ask the player; the flag follows from the rate it reports, and views are
 * told only when it flips.
 */
#include "app/cards/video/video_view_model.h"

#include "platform/ui/views/ui_thread.h"

namespace zorb::cards {

VideoViewModel::VideoViewModel(std::shared_ptr<VideoPlayer> player, std::shared_ptr<VideoLooper> looper,
                               foundation::NotificationCenter& center)
    : player_(std::move(player)), looper_(std::move(looper)), center_(center) {
  // Without a player nothing is observed and the flag stays false.
  if (!player_) return;
  isPlaying_ = player_->rate() > 0;
  // The observers are removed in the destructor, before `this` goes.
  rateObserver_ = player_->observeRate([this](double rate) { setPlaying(rate > 0); });
  backgroundObserver_ = center_.addObserver(foundation::kApplicationWillResignActive, [this] {
    // Stored before pausing, because the pause itself can clear `isPlaying_` through the rate
    // observer.
    resumeOnForeground_ = isPlaying_;
    if (isPlaying_) player_->pause();
  });
  foregroundObserver_ = center_.addObserver(foundation::kApplicationWillEnterForeground, [this] {
    if (resumeOnForeground_) player_->play();
    // Cleared so that a later return does not restart a video the user has paused.
    resumeOnForeground_ = false;
  });
}

VideoViewModel::~VideoViewModel() {
  if (backgroundObserver_) center_.removeObserver(*backgroundObserver_);
  if (foregroundObserver_) center_.removeObserver(*foregroundObserver_);
  if (rateObserver_ && player_) player_->removeRateObserver(*rateObserver_);
}

void VideoViewModel::play() {
  ZORB_ASSERT_UI_THREAD();
  if (player_) player_->play();
}

void VideoViewModel::pause() {
  ZORB_ASSERT_UI_THREAD();
  if (player_) player_->pause();
}

void VideoViewModel::setPlaying(bool playing) {
  // A rate going from 1 to 2 is still playing and announces nothing.
  if (playing == isPlaying_) return;
  isPlaying_ = playing;
  objectWillChange();
}

}  // namespace zorb::cards
