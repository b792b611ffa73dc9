// TextToSpeechPlayer: the read-aloud player of one reply, as the toolbar's
// read-aloud bar sees it: its loading, playing, failure and open states, the
// playback position and speed, and the controls. The speech work provides
// the players; the toolbar only reads and drives them.
//
// Lives on the main loop.
//
//   auto sub = player->isOpen.sink([&](bool open) { bar.setHidden(!open); });
//   player->play();
#pragma once

#include <optional>
#include <string_view>

#include "platform/runtime/current_value_subject.h"

namespace zorb::input {

class TextToSpeechPlayer {
 public:
  // Playback speeds, in the order the speed menu lists them.
  enum class Speed { x0_75, x1, x1_25, x1_5, x1_75, x2, x2_25, x2_5, x2_75, x3 };
  // "0.75x", "1x", ... "3x": the stored value and the menu's text.
  static std::string_view rawValue(Speed speed);
  static std::optional<Speed> speedFromRawValue(std::string_view raw);

  virtual ~TextToSpeechPlayer() = default;

  runtime::CurrentValueSubject<bool> isLoading{true};
  runtime::CurrentValueSubject<bool> isPlaying{false};
  runtime::CurrentValueSubject<bool> hasError{false};
  // Seconds from the start.
  runtime::CurrentValueSubject<double> currentTime{0};
  runtime::CurrentValueSubject<Speed> speed{Speed::x1};
  // While true the input bar shows the read-aloud bar.
  runtime::CurrentValueSubject<bool> isOpen{false};

  virtual void play() = 0;
  virtual void pause() = 0;
  // Moves playback to `seconds` (the player clamps it to its audio).
  virtual void seek(double seconds) = 0;
  // Closes the bar at once, then lets go of the audio.
  virtual void close() = 0;
};

}  // namespace zorb::input
