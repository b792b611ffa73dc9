#include "app/voice/readaloud/volume_fade.h"

namespace zorb::voice {

void VolumeFade::start(std::function<void(float volume)> setVolume, std::function<void()> atEnd,
                       std::function<void()> done) {
  if (done) waiting_.push_back(std::move(done));
  if (fading_) return;
  fading_ = true;
  step_ = 0;
  timer_ = loop_.scheduleTimer(std::chrono::milliseconds(10), true,
                               [this, setVolume = std::move(setVolume), atEnd = std::move(atEnd)] {
                                 ++step_;
                                 setVolume(1.0f - 0.1f * static_cast<float>(step_));
                                 if (step_ < 10) return;
                                 fading_ = false;
                                 auto finishPause = atEnd;  // the timer (and this lambda) go next
                                 auto waiting = std::move(waiting_);
                                 waiting_.clear();
                                 timer_.cancel();
                                 if (finishPause) finishPause();
                                 for (auto& finished : waiting) finished();
                               });
}

void VolumeFade::cancel() {
  timer_.cancel();
  fading_ = false;
  waiting_.clear();
}

}  // namespace zorb::voice
