// TextToSpeechPlayer: the observable state of one read-aloud session of one
// reply: loading, playing, failed, position, speed and whether the
// read-aloud bar is open for it. The manager attaches a core; the reply's
// speech button plays it and opens the bar; the bar pauses, seeks, sets the
// speed and closes it.
//
// The speed is shared by all replies: setting a different one sends its rate
// to the core and stores its raw value under "TextToSpeechSpeed".
// `currentTime` is coarse: it moves only when the core's position differs
// from it by more than half a second (seeks show at once).
//
// Threading: lives on the main loop; core events are handled there.
// Ownership: holds its core (shared); the store is borrowed and may be null.
//
//   TextToSpeechPlayer player(loop, "resp_1", defaults);
//   player.setSpeed(TextToSpeechPlayer::Speed::x1_5);
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/voice/readaloud/text_to_speech_core.h"
#include "platform/runtime/cancellable.h"
#include "platform/runtime/current_value_subject.h"
#include "platform/runtime/main_loop.h"

namespace zorb::foundation {
class UserDefaults;
}  // namespace zorb::foundation

namespace zorb::voice {

class TextToSpeechPlayer {
 public:
  enum class Speed { x0_75, x1, x1_25, x1_5, x1_75, x2, x2_25, x2_5, x2_75, x3 };
  static constexpr std::array<Speed, 10> kAllSpeeds = {Speed::x0_75, Speed::x1,   Speed::x1_25, Speed::x1_5,
                                                       Speed::x1_75, Speed::x2,   Speed::x2_25, Speed::x2_5,
                                                       Speed::x2_75, Speed::x3};
  static constexpr const char* kSpeedKey = "TextToSpeechSpeed";
  static std::string_view rawValue(Speed speed);
  static std::optional<Speed> speedFromRawValue(std::string_view raw);
  // The rate handed to the core; 1.01 for x1.
  static double rate(Speed speed);

  TextToSpeechPlayer(runtime::MainLoop& mainLoop, std::string responseID, foundation::UserDefaults* defaults);
  ~TextToSpeechPlayer();
  TextToSpeechPlayer(const TextToSpeechPlayer&) = delete;
  TextToSpeechPlayer& operator=(const TextToSpeechPlayer&) = delete;

  runtime::CurrentValueSubject<bool> isLoading{true};
  runtime::CurrentValueSubject<bool> isPlaying{false};
  runtime::CurrentValueSubject<bool> hasError{false};
  runtime::CurrentValueSubject<double> currentTime{0.0};
  runtime::CurrentValueSubject<Speed> speed{Speed::x1};
  runtime::CurrentValueSubject<bool> isOpen{false};

  const std::string& responseID() const { return responseID_; }
  const std::shared_ptr<TextToSpeechCore>& core() const { return core_; }

  void play();
  void pause();
  void seek(double seconds);
  // Closes the bar (when open), pauses the core, then disconnects it.
  void close();
  // Disconnects the core and lets it go.
  void disconnect();
  // Applies and stores a speed that differs from the current one.
  void setSpeed(Speed speed);
  void handle(const TextToSpeechCoreEvent& event);

  // Used by the manager: sets the core and delivers its events here.
  void attach(std::shared_ptr<TextToSpeechCore> core);

 private:
  void applySpeed(Speed speed);

  runtime::MainLoop& loop_;
  std::string responseID_;
  foundation::UserDefaults* defaults_;
  std::shared_ptr<TextToSpeechCore> core_;
  runtime::Cancellable subscription_;
  runtime::Cancellable closeTimer_;
  std::shared_ptr<std::atomic<bool>> alive_ = std::make_shared<std::atomic<bool>>(true);
};

}  // namespace zorb::voice
