// The looping video model: its playing flag follows the player's rate and
// notifies once per change; leaving the foreground pauses a playing video
// and coming back resumes only that; releasing the model removes every
// observation and lets the player and looper go.
#include "app/cards/video/video_view_model.h"

#include <gtest/gtest.h>

#include <map>

namespace zorb::cards {
namespace {

class RecordingPlayer final : public VideoPlayer {
 public:
  void play() override { setRate(1); }
  void pause() override { setRate(0); }
  double rate() const override { return rate_; }
  int observeRate(std::function<void(double)> changed) override {
    observers_[++next_] = std::move(changed);
    return next_;
  }
  void removeRateObserver(int token) override { observers_.erase(token); }
  void setRate(double r) {
    rate_ = r;
    for (auto& [token, fn] : std::map(observers_)) fn(r);
  }
  std::size_t observers() const { return observers_.size(); }

 private:
  double rate_ = 0;
  int next_ = 0;
  std::map<int, std::function<void(double)>> observers_;
};

struct Looper final : VideoLooper {};

TEST(VideoViewModelTest, PlayingFollowsTheRateAndTheAppsComingAndGoing) {
  foundation::NotificationCenter center;
  auto player = std::make_shared<RecordingPlayer>();
  auto model = std::make_shared<VideoViewModel>(player, std::make_shared<Looper>(), center);
  int changes = 0;
  model->changeSignal().subscribe([&] { ++changes; });
  EXPECT_FALSE(model->isPlaying());
  EXPECT_TRUE(model->observing());

  model->play();
  EXPECT_TRUE(model->isPlaying());
  player->setRate(1);  // the same rate again
  EXPECT_EQ(changes, 1);

  center.post(foundation::kApplicationWillResignActive);
  EXPECT_FALSE(model->isPlaying());
  center.post(foundation::kApplicationWillEnterForeground);
  EXPECT_TRUE(model->isPlaying()) << "it played when the app left";

  model->pause();
  center.post(foundation::kApplicationWillResignActive);
  center.post(foundation::kApplicationWillEnterForeground);
  EXPECT_FALSE(model->isPlaying()) << "a paused video stays paused";
}

TEST(VideoViewModelTest, ReleasingTheModelEndsItsObservations) {
  foundation::NotificationCenter center;
  auto player = std::make_shared<RecordingPlayer>();
  auto looper = std::make_shared<Looper>();
  std::weak_ptr<Looper> weakLooper = looper;
  auto model = std::make_shared<VideoViewModel>(player, std::move(looper), center);
  EXPECT_EQ(player->observers(), 1u);
  model.reset();
  EXPECT_EQ(player->observers(), 0u);
  EXPECT_TRUE(weakLooper.expired());
  // Notifications after the release reach nothing.
  center.post(foundation::kApplicationWillResignActive);
  center.post(foundation::kApplicationWillEnterForeground);
  player->setRate(1);
}

}  // namespace
}  // namespace zorb::cards
