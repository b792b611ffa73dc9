// VideoViewModel: one video that plays over and over: its player, the
// looper that keeps repeating the player's item, whether it plays, and the
// observations it registers: the app leaving the foreground pauses it, the
// app coming back resumes it if it was playing, and the player's rate
// decides `isPlaying`. Releasing the model removes its observers and lets
// go of the player and the looper.
//
// The player and looper are interfaces: the media layer gives the real
// ones; nothing drives them yet but their holders.
//
// Main loop.
//
//   auto model = std::make_shared<VideoViewModel>(player, looper);
//   model->play();
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "platform/foundation/notification_center.h"
#include "platform/ui/declarative/state.h"

namespace zorb::cards {

class VideoPlayer {
 public:
  virtual ~VideoPlayer() = default;
  virtual void play() = 0;
  virtual void pause() = 0;
  // Playback speed: 0 when paused.
  virtual double rate() const = 0;
  // Calls `changed` with each new rate until the token is removed.
  virtual int observeRate(std::function<void(double rate)> changed) = 0;
  virtual void removeRateObserver(int token) = 0;
};

// Repeats the player's item while it lives.
class VideoLooper {
 public:
  virtual ~VideoLooper() = default;
};

class VideoViewModel : public ui::ObservableObject {
 public:
  VideoViewModel(std::shared_ptr<VideoPlayer> player, std::shared_ptr<VideoLooper> looper,
                 foundation::NotificationCenter& center = foundation::NotificationCenter::defaultCenter());
  ~VideoViewModel() override;
  VideoViewModel(const VideoViewModel&) = delete;
  VideoViewModel& operator=(const VideoViewModel&) = delete;

  const std::shared_ptr<VideoPlayer>& player() const { return player_; }
  const std::shared_ptr<VideoLooper>& looper() const { return looper_; }
  bool isPlaying() const { return isPlaying_; }
  bool observing() const { return backgroundObserver_ && foregroundObserver_ && rateObserver_; }

  void play();
  void pause();

 private:
  void setPlaying(bool playing);

  std::shared_ptr<VideoPlayer> player_;
  std::shared_ptr<VideoLooper> looper_;
  foundation::NotificationCenter& center_;
  bool isPlaying_ = false;
  // Whether the video played when the app left the foreground.
  bool resumeOnForeground_ = false;
  std::optional<foundation::NotificationCenter::Token> backgroundObserver_;
  std::optional<foundation::NotificationCenter::Token> foregroundObserver_;
  std::optional<int> rateObserver_;
};

}  // namespace zorb::cards
