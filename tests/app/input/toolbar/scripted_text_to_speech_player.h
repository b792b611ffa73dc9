// ScriptedTextToSpeechPlayer: a read-aloud player without audio, driven by
// the main loop's clock, for tests and the app program until the speech
// work provides real players. It opens loading; `play` starts playback
// after `loadingTime`; the position advances with the speed every tenth of
// a second; at the end the player closes. A `failAt` position fails
// playback there: the error shows, playing and loading stop, and the player
// closes itself 2 s later. Seeks are clamped to the audio.
//
// Lives on the main loop, which must outlive it.
//
//   auto player = std::make_shared<ScriptedTextToSpeechPlayer>(loop, 90.0);
//   player->play();   // loading for 0.2 s, then playing
#pragma once

#include <algorithm>
#include <chrono>
#include <optional>

#include "app/input/toolbar/toolbar_text_to_speech_player.h"
#include "platform/runtime/cancellable.h"
#include "platform/runtime/main_loop.h"

namespace zorb::input {

class ScriptedTextToSpeechPlayer final : public TextToSpeechPlayer {
 public:
  static constexpr std::chrono::milliseconds kTick{100};

  ScriptedTextToSpeechPlayer(runtime::MainLoop& loop, double duration, std::optional<double> failAt = std::nullopt,
                             std::chrono::milliseconds loadingTime = std::chrono::milliseconds(200))
      : loop_(loop), duration_(duration), failAt_(failAt), loadingTime_(loadingTime) {
    isOpen.send(true);
  }

  void play() override {
    if (!isOpen.value() || hasError.value() || isPlaying.value()) return;
    if (isLoading.value()) {
      loading_ = loop_.scheduleTimer(loadingTime_, false, [this] {
        isLoading.send(false);
        start();
      });
      return;
    }
    start();
  }
  void pause() override {
    ticks_.cancel();
    isPlaying.send(false);
  }
  void seek(double seconds) override { currentTime.send(std::clamp(seconds, 0.0, duration_)); }
  void close() override {
    ticks_.cancel();
    loading_.cancel();
    closing_.cancel();
    isPlaying.send(false);
    isOpen.send(false);
  }

  // The audio's length, in seconds.
  double duration() const { return duration_; }

 private:
  static double factor(Speed s) {
    static constexpr double kFactors[] = {0.75, 1, 1.25, 1.5, 1.75, 2, 2.25, 2.5, 2.75, 3};
    return kFactors[static_cast<int>(s)];
  }
  void start() {
    isPlaying.send(true);
    ticks_ = loop_.scheduleTimer(kTick, true, [this] { tick(); });
  }
  void tick() {
    const double next = currentTime.value() + 0.1 * factor(speed.value());
    if (failAt_ && next >= *failAt_) {
      ticks_.cancel();
      currentTime.send(*failAt_);
      hasError.send(true);
      isPlaying.send(false);
      isLoading.send(false);
      closing_ = loop_.scheduleTimer(std::chrono::seconds(2), false, [this] { close(); });
      return;
    }
    if (next >= duration_) {
      currentTime.send(duration_);
      close();
      return;
    }
    currentTime.send(next);
  }

  runtime::MainLoop& loop_;
  double duration_;
  std::optional<double> failAt_;
  std::chrono::milliseconds loadingTime_;
  runtime::Cancellable loading_;
  runtime::Cancellable ticks_;
  runtime::Cancellable closing_;
};

}  // namespace zorb::input
