// SpeechButtonModel: what the input bars' microphone button does. Holding it
// dictates while pressed (once something is recognised, the dictation stops
// one second after release); a short tap starts a dictation that runs until
// the next tap. Each recognised text goes into the composer's text field
// (replacing it, or after the typed text when continuous dictation is on);
// the transcribing state is announced for the bars and the conversation
// screen; a missing permission opens the permission sheet, and granting both
// there starts the dictation without another press. Opening the voice mode
// ends any dictation.
//
// A delayed stop ends only the dictation it was scheduled for: when that one
// has ended (by itself or by another stop) and a new one runs, it does
// nothing.
//
// Hidden while the recognizer's engine is unavailable.
//
// Lives on the main loop; made with `create` (its subscriptions and delayed
// jobs hold it weakly).
//
//   auto mic = SpeechButtonModel::create({.loop = loop, .recognizer = r, ...});
//   mic->pressChanged(true);   // touch-down
//   mic->released();           // the button's action
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/input/composition_manager.h"
#include "app/input/dictation_recognizer.h"
#include "platform/runtime/cancellable.h"
#include "platform/runtime/current_value_subject.h"
#include "platform/runtime/main_loop.h"
#include "platform/runtime/publisher.h"

namespace zorb::input {

class SpeechButtonModel : public std::enable_shared_from_this<SpeechButtonModel> {
 public:
  static constexpr auto kStartDelay = std::chrono::milliseconds(100);
  static constexpr auto kHoldStopDelay = std::chrono::seconds(1);

  struct Dependencies {
    runtime::MainLoop& loop;
    std::shared_ptr<DictationRecognizer> recognizer;
    std::shared_ptr<SpeechPermissionModel> permissions;
    std::shared_ptr<CompositionManager> compositionManager;
    // True each time the voice mode is shown; none: never.
    std::optional<runtime::Publisher<bool>> voicePresented;
    // The feature-flag gate check, read on every use; default: all off.
    std::function<bool(const std::string&)> gate;
    // Plays the medium impact haptic (a dictation starts or ends).
    std::function<void()> playHaptic;
  };

  static std::shared_ptr<SpeechButtonModel> create(Dependencies dependencies);

  bool isVisible() const { return recognizer_->isAvailable(); }
  bool isTranscribing() const { return recognizer_->isTranscribing.value(); }
  // Follows the recognizer; the host hands it to the conversation screen.
  const runtime::CurrentValueSubject<bool>& transcribing() const { return transcribing_; }
  bool transcriptionStarted() const { return transcriptionStarted_; }
  bool presentPermissionSheet() const { return presentPermissionSheet_; }
  // The sheet was dismissed.
  void dismissPermissionSheet() { presentPermissionSheet_ = false; }

  // Touch-down (true) and touch-up or cancel (false).
  void pressChanged(bool pressed);
  // The button's action: a release inside the button.
  void released();

 private:
  explicit SpeechButtonModel(Dependencies dependencies);
  void subscribe(std::optional<runtime::Publisher<bool>> voicePresented);
  void startSequence();
  // Stops the dictation `serial` if it is still the one running.
  void stopTask(std::uint64_t serial);

  runtime::MainLoop& loop_;
  std::shared_ptr<DictationRecognizer> recognizer_;
  std::shared_ptr<SpeechPermissionModel> permissions_;
  std::shared_ptr<CompositionManager> composer_;
  std::function<bool(const std::string&)> gate_;
  std::function<void()> playHaptic_;
  runtime::CurrentValueSubject<bool> transcribing_{false};
  bool transcriptionStarted_ = false;
  bool presentPermissionSheet_ = false;
  // Counts the dictations that have started; a stop names the one it ends.
  std::uint64_t dictationSerial_ = 0;
  runtime::CancellableSet cancellables_;
};

}  // namespace zorb::input
