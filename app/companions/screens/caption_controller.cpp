/*
 * Turns two speech buffers into one caption map and hands it to the screen and to exports. The
 * switch leads through the permission check to a spawned generation, which stores its map once
 * both buffers are done. Renderer and captioner requests first wait for a generation that is still
 * running, then use whatever map exists. Coroutines that resume after a wait check for
 * cancellation or for the controller's end before they touch its state again.
 */
#include "app/companions/screens/caption_controller.h"

#include <cmath>
#include <iostream>
#include <vector>

namespace zorb::companions {

using permissions::Permission;
using permissions::PermissionStatus;

CaptionController::CaptionController(runtime::MainLoop& loop, runtime::Executor& background,
                                     permissions::PermissionStore& permissions,
                                     std::shared_ptr<const ui::FreeTypeTextMeasurer> fonts, std::string locale,
                                     SpeechRecognizer::Models models)
    : loop_(loop),
      background_(background),
      permissions_(permissions),
      fonts_(std::move(fonts)),
      locale_(std::move(locale)),
      models_(std::move(models)) {}

// Waiting coroutines hold alive_ weakly and test whether it has expired, so no strong copy of it
// may be kept elsewhere.
CaptionController::~CaptionController() { *alive_ = false; }

void CaptionController::notifyIf(bool changed) {
  if (changed) objectWillChange();
}

void CaptionController::setCaptionsAlertVisible(bool visible) {
  loop_.assertCurrent();
  const bool changed = isCaptionsAlertVisible_ != visible;
  isCaptionsAlertVisible_ = visible;
  notifyIf(changed);
}

void CaptionController::setEnabled(bool on) {
  const bool changed = areCaptionsEnabled_ != on;
  areCaptionsEnabled_ = on;
  notifyIf(changed);
}

// The duration is frames divided by sample rate: 96000 frames at 48000 a second give 2 seconds.
// Only this buffer sets it; the user's buffer leaves it as it is. A rate of zero counts as no
// duration, which avoids the division.
void CaptionController::setCharacterAudioBuffer(audio::SharedPcmBuffer buffer) {
  loop_.assertCurrent();
  const bool changed = characterAudioBuffer_ != buffer;
  characterAudioBuffer_ = std::move(buffer);
  double duration = 0;
  if (characterAudioBuffer_ && characterAudioBuffer_->format().sampleRate > 0) {
    duration = characterAudioBuffer_->frameLength() / characterAudioBuffer_->format().sampleRate;
  }
  const bool durationChanged = duration != audioDuration_;
  audioDuration_ = duration;
  notifyIf(changed || durationChanged);
}

void CaptionController::setUserAudioBuffer(audio::SharedPcmBuffer buffer) {
  loop_.assertCurrent();
  const bool changed = userAudioBuffer_ != buffer;
  userAudioBuffer_ = std::move(buffer);
  notifyIf(changed);
}

// The switch flips first and the rest acts on the new state. A denied or restricted permission
// flips it back and raises the alert, while an undetermined one leaves it on until the prompt is
// answered.
void CaptionController::toggleCaptions() {
  loop_.assertCurrent();
  setEnabled(!areCaptionsEnabled_);
  if (!areCaptionsEnabled_) {
    // Captions already made stay for the next switch-on.
    permissionRequest_ = {};
    if (generation_) {
      generation_.reset();
      objectWillChange();
    }
    return;
  }
  switch (permissions_.status(Permission::speechRecognition)) {
    case PermissionStatus::denied:
    case PermissionStatus::restricted:
      setEnabled(false);
      setCaptionsAlertVisible(true);
      return;
    case PermissionStatus::granted:
      generateCaptionsIfNeeded();
      return;
    case PermissionStatus::undetermined:
      break;
  }
  std::weak_ptr<bool> alive = alive_;
  // The controller and the weak flag are passed as arguments because a coroutine keeps its
  // parameters in its own frame. Captures would live in the temporary lambda, which is gone once
  // this statement ends.
  permissionRequest_ = runtime::spawn(loop_, [](CaptionController* self, std::weak_ptr<bool> alive) -> runtime::Task<void> {
    const bool granted = co_await SpeechRecognizer::requestAuthorization(self->permissions_, self->loop_);
    const bool cancelled = co_await runtime::isCancelled();
    if (cancelled || alive.expired()) co_return;
    if (granted) {
      self->generateCaptionsIfNeeded();
    } else {
      self->setEnabled(false);
    }
  }(this, alive));
}

void CaptionController::generateCaptionsIfNeeded() {
  loop_.assertCurrent();
  if (!areCaptionsEnabled_ || captions_) return;
  ++generationCount_;
  generation_ = runtime::spawn(loop_, [](CaptionController* self) -> runtime::Task<void> {
    auto generated = co_await self->generateCaptions();
    if (!generated) std::cerr << generated.error().describe() << std::endl;
  }(this));
  objectWillChange();
}

// When no recognizer can be made this ends without an error and leaves captions_ empty, so the
// next switch-on tries again.
runtime::Task<Result<void>> CaptionController::generateCaptions() {
  std::weak_ptr<bool> alive = alive_;
  auto recognizer = SpeechRecognizer::create(locale_, permissions_, models_);
  if (!recognizer) co_return Result<void>();
  std::vector<audio::SharedPcmBuffer> buffers;
  if (characterAudioBuffer_) buffers.push_back(characterAudioBuffer_);
  if (userAudioBuffer_) buffers.push_back(userAudioBuffer_);
  // Taken before the first wait, like the list of buffers, so that a buffer set during recognition
  // cannot mix its length with the older speech.
  const double recordingSeconds = audioDuration_;
  std::vector<Caption> list;
  for (const auto& buffer : buffers) {
    auto transcript = co_await recognizer->recognize(buffer, background_);
    const bool cancelled = co_await runtime::isCancelled();
    if (cancelled) co_return Error::cancelled("caption generation cancelled");
    // A buffer that cannot be recognised adds no captions.
    if (transcript) {
      auto made = companions::captions(*transcript, kMaxCaptionLength);
      list.insert(list.end(), std::make_move_iterator(made.begin()), std::make_move_iterator(made.end()));
    }
  }
  const bool cancelled = co_await runtime::isCancelled();
  if (cancelled || alive.expired()) co_return Error::cancelled("caption generation cancelled");
  captions_.emplace(std::move(list), kTimescale, recordingSeconds);
  objectWillChange();
  co_return Result<void>();
}

runtime::Task<std::shared_ptr<CaptionRendering>> CaptionController::makeRenderer() {
  loop_.assertCurrent();
  std::weak_ptr<bool> alive = alive_;
  if (generation_ && generation_->isValid() && !generation_->isDone()) {
    co_await generation_->value();
    if (alive.expired()) co_return nullptr;
  }
  if (!areCaptionsEnabled_ || !captions_ || !fonts_) co_return nullptr;
  co_return std::make_shared<CaptionRenderer>(*captions_, fonts_);
}

// The wait comes before the start point is set, since there may be no map to set it on until the
// generation ends. The start point then stays on the stored map, so a later makeRenderer uses it
// too.
runtime::Task<std::shared_ptr<ClipCaptioner>> CaptionController::makeCaptioner(double trimStart) {
  loop_.assertCurrent();
  std::weak_ptr<bool> alive = alive_;
  if (generation_ && generation_->isValid() && !generation_->isDone()) {
    co_await generation_->value();
    if (alive.expired()) co_return nullptr;
  }
  if (captions_) captions_->startPoint = trimStart;
  std::shared_ptr<CaptionRendering> renderer = co_await makeRenderer();
  if (!renderer) co_return nullptr;
  co_return std::make_shared<CaptionBurner>(std::move(renderer), background_);
}

// With 8 seconds of audio, a progress of 0.25 looks up the caption at 2 seconds. When captions are
// off or not yet made, the visible caption is cleared.
void CaptionController::updateVisibleCaption(double progress) {
  loop_.assertCurrent();
  std::optional<std::string> caption;
  if (areCaptionsEnabled_ && captions_) caption = captions_->captionAtSeconds(audioDuration_ * progress);
  const bool changed = caption != visibleCaption_;
  visibleCaption_ = std::move(caption);
  notifyIf(changed);
}

void CaptionController::openSettings() { permissions_.openSettings(); }

}  // namespace zorb::companions
