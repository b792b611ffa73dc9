/*
 * Presses and releases drive the recognizer, and its published values drive the rest: text goes to
 * the composer, and the transcribing state numbers the dictations and is passed on. Starts go
 * through startSequence, from a press or a permission change; stops go through stopTask, from a
 * release or the voice mode. transcriptionStarted_ carries the difference between a hold and a tap
 * from one release to the next.
 */
#include "app/input/speech_button_model.h"

namespace zorb::input {

std::shared_ptr<SpeechButtonModel> SpeechButtonModel::create(Dependencies dependencies) {
  // The publisher is taken out before the constructor consumes the rest. Subscribing waits until a
  // shared_ptr owns the model, because weak_from_this gives an empty pointer inside the
  // constructor.
  auto voice = std::move(dependencies.voicePresented);
  std::shared_ptr<SpeechButtonModel> model(new SpeechButtonModel(std::move(dependencies)));
  model->subscribe(std::move(voice));
  return model;
}

SpeechButtonModel::SpeechButtonModel(Dependencies d)
    : loop_(d.loop),
      recognizer_(d.recognizer ? std::move(d.recognizer) : std::make_shared<UnavailableDictationRecognizer>()),
      permissions_(d.permissions ? std::move(d.permissions) : std::make_shared<SpeechPermissionModel>()),
      composer_(std::move(d.compositionManager)),
      gate_(std::move(d.gate)),
      playHaptic_(std::move(d.playHaptic)) {}

void SpeechButtonModel::subscribe(std::optional<runtime::Publisher<bool>> voicePresented) {
  std::weak_ptr<SpeechButtonModel> weak = weak_from_this();
  // Recognised text into the composer; an empty transcript changes nothing.
  recognizer_->transcript.sink([weak](const std::string& transcript) {
    auto self = weak.lock();
    if (!self || transcript.empty()) return;
    const bool continuous = self->gate_ && self->gate_("ios_show_continuous_dictation_enabled") &&
                            self->gate_("orda_dictation_enabled");
    self->composer_->updateText(continuous ? self->recognizer_->fullText() : transcript);
  }).store(cancellables_);
  recognizer_->isTranscribing.dropFirst().sink([weak](const bool& on) {
    auto self = weak.lock();
    if (!self) return;
    // Counted before the change is passed on, so a stop requested by a listener already carries
    // the new number.
    if (on) ++self->dictationSerial_;
    self->transcribing_.send(on);
    if (!on && self->playHaptic_) self->playHaptic_();
  }).store(cancellables_);
  permissions_->presentPermissionSheet.sink([weak](const bool& present) {
    if (auto self = weak.lock()) self->presentPermissionSheet_ = present;
  }).store(cancellables_);
  auto granted = [weak](const SpeechPermissionStatus&) {
    auto self = weak.lock();
    if (self && self->permissions_->bothGranted()) self->startSequence();
  };
  permissions_->micPermissionStatus.dropFirst().sink(granted).store(cancellables_);
  permissions_->speechPermissionStatus.dropFirst().sink(granted).store(cancellables_);
  if (voicePresented) {
    voicePresented->sink([weak](const bool& shown) {
      auto self = weak.lock();
      if (!self || !shown) return;
      self->transcriptionStarted_ = false;
      self->stopTask(self->dictationSerial_);
    }).store(cancellables_);
  }
}

void SpeechButtonModel::pressChanged(bool pressed) {
  loop_.assertCurrent();
  if (!pressed || isTranscribing()) return;
  startSequence();
}

void SpeechButtonModel::startSequence() {
  if (!permissions_->bothGranted()) {
    permissions_->presentPermissionSheet.send(true);
    return;
  }
  std::weak_ptr<SpeechButtonModel> weak = weak_from_this();
  // The job does not ask whether the button is still held, so a tap shorter than the delay also
  // starts a dictation.
  loop_.asyncAfter(kStartDelay, [weak] {
    auto self = weak.lock();
    if (!self) return;
    if (self->playHaptic_) self->playHaptic_();
    self->recognizer_->startDictation(self->composer_->currentText());
  });
}

void SpeechButtonModel::released() {
  loop_.assertCurrent();
  const bool hasTranscript = !recognizer_->transcript.value().empty();
  if (hasTranscript && !transcriptionStarted_) {
    // A hold that recognised something: the tail of the speech still counts.
    std::weak_ptr<SpeechButtonModel> weak = weak_from_this();
    const auto serial = dictationSerial_;
    // If dictation 3 ends by itself and 4 starts within the second, this stop still carries 3 and
    // stopTask ignores it.
    loop_.asyncAfter(kHoldStopDelay, [weak, serial] {
      auto self = weak.lock();
      if (!self) return;
      self->transcriptionStarted_ = false;
      self->stopTask(serial);
    });
  } else if (hasTranscript || transcriptionStarted_) {
    transcriptionStarted_ = false;
    stopTask(dictationSerial_);
  } else {
    // A release with nothing recognised yet leaves the dictation running; the flag makes the next
    // release stop it at once, with or without a transcript.
    transcriptionStarted_ = true;
  }
}

void SpeechButtonModel::stopTask(std::uint64_t serial) {
  std::weak_ptr<SpeechButtonModel> weak = weak_from_this();
  loop_.async([weak, serial] {
    auto self = weak.lock();
    // Checked when the job runs, since the dictation may have ended between the request and this
    // turn of the loop.
    if (!self || !self->isTranscribing() || serial != self->dictationSerial_) return;
    self->recognizer_->finishDictation();
  });
}

}  // namespace zorb::input
