/*
 * Turns presses and engine commands into a listening status and microphone calls. A press gets a
 * number and, when idle, a delayed start; the release or that delayed start, whichever comes
 * first, decides between locked and temporary listening. The status itself lives outside and is
 * read again at each decision, so a change made elsewhere is respected. Starting and stopping the
 * microphone goes through one pair of methods, which also handle events, haptics and the mute
 * callbacks.
 */
#include "app/imagegen/input/image_speak_button_model.h"

#include <chrono>
#include <nlohmann/json.hpp>
#include <utility>

#include "app/chat/user/voice_settings.h"
#include "platform/ui/views/ui_thread.h"


namespace zorb::imagegen {

using Status = ImageModeTranscriptionStatus;

// `self_` points back at this object and dies with it, so a delayed task that holds only a weak
// copy can tell that the model is gone.
ImageSpeakButtonModel::ImageSpeakButtonModel(ImageSpeakButtonServices services)
    : services_(std::move(services)), self_(std::make_shared<ImageSpeakButtonModel*>(this)) {}

ImageSpeakButtonModel::~ImageSpeakButtonModel() = default;

void ImageSpeakButtonModel::start() {
  ZORB_ASSERT_UI_THREAD();
  // A second call would subscribe twice and run each engine command twice. After `stop` the set is
  // empty and the model can be started again.
  if (!subscriptions_.empty()) return;
  auto& e = *services_.engine;
  e.presentPermissionSheet.sink([this](bool present) {
     micPermissionIsPresented_ = present;
     changed();
   }).store(subscriptions_);
  // Changes the status alone; the microphone is not started from here.
  e.activateTranscriptionStartedLock.sink([this](std::monostate) { setStatus(Status::transcriptionStartedLock); })
      .store(subscriptions_);
  e.forceStartSpeaking.sink([this](std::monostate) { forceStartTranscription(); }).store(subscriptions_);
  e.forceStopSpeaking.sink([this](std::monostate) { forceStopTranscription(); }).store(subscriptions_);
  e.isMicOn.sink([this](bool on) {
     isMicOn_ = on;
     changed();
   }).store(subscriptions_);
  e.isConnected.sink([this](ImageGenerationConnectionState state) {
     connection_ = state;
     changed();
   }).store(subscriptions_);
}

// Ends the engine subscriptions and nothing else: the status, the microphone and a press in
// progress stay as they are.
void ImageSpeakButtonModel::stop() { subscriptions_.clear(); }

ImageModeTranscriptionStatus ImageSpeakButtonModel::status() const {
  return services_.status ? services_.status() : Status::dormant;
}

void ImageSpeakButtonModel::setStatus(ImageModeTranscriptionStatus status) {
  if (services_.setStatus) services_.setStatus(status);
  changed();
}

void ImageSpeakButtonModel::event(const std::string& name, const foundation::Json& properties) const {
  if (services_.event) services_.event(name, properties);
}

// While listening, the label depends on the connection too: a spinner shows until it is up, then
// "listening" for a held press or "stop" for a locked one.
ImageSpeakButtonModel::Label ImageSpeakButtonModel::label() const {
  const bool connected = connection_ == ImageGenerationConnectionState::connected;
  switch (status()) {
    case Status::dormant: return Label::speak;
    case Status::transcriptionStartedTemp: return connected ? Label::listening : Label::spinner;
    case Status::transcriptionStartedLock: return connected ? Label::stop : Label::spinner;
  }
  return Label::speak;
}

// A tap: the press takes number 1, the release comes before 0.3 s, the status is still dormant, so
// listening locks on. A hold: the delayed start has already made the status temporary, so the
// release stops it. A press while listening posts no delayed start, and its release stops as well.
void ImageSpeakButtonModel::handlePressingChanged(bool pressing) {
  ZORB_ASSERT_UI_THREAD();
  auto& e = *services_.engine;
  if (pressing) {
    if (services_.hideEducation) services_.hideEducation();
    const std::uint64_t id = nextPressID_++;
    pressID_ = id;
    changed();
    if (status() == Status::dormant && services_.loop) {
      std::weak_ptr<ImageSpeakButtonModel*> weak = self_;
      services_.loop->asyncAfter(
          std::chrono::duration_cast<runtime::MainLoop::Duration>(std::chrono::duration<double>(services_.tempStartDelay)),
          [weak, id] {
            if (auto self = weak.lock()) (*self)->temporaryStartDue(id);
          });
    }
    return;
  }
  // Cleared first, so a delayed start still waiting for this press finds no number and does
  // nothing.
  pressID_.reset();
  changed();
  if (!e.micPermissionGranted()) {
    e.presentPermissionSheet.send(true);
    return;
  }
  if (status() == Status::dormant) {
    setStatus(Status::transcriptionStartedLock);
    startTranscription();
  } else {
    setStatus(Status::dormant);
    stopTranscription();
  }
}

void ImageSpeakButtonModel::temporaryStartDue(std::uint64_t pressID) {
  ZORB_ASSERT_UI_THREAD();
  // The press was released, replaced by a newer one or cancelled by a forced stop.
  if (pressID_ != pressID) return;
  // The press is used up here though the finger is still down, so `isPressed` turns false as
  // temporary listening begins.
  pressID_.reset();
  changed();
  auto& e = *services_.engine;
  if (!e.micPermissionGranted()) {
    setStatus(Status::dormant);
    e.presentPermissionSheet.send(true);
    return;
  }
  setStatus(Status::transcriptionStartedTemp);
  startTranscription();
}

// Callers check the microphone permission and set the status first; this method does neither.
void ImageSpeakButtonModel::startTranscription() {
  ZORB_ASSERT_UI_THREAD();
  auto& e = *services_.engine;
  if (services_.unmuted) services_.unmuted();
  event("image_feed_start_transcribe", foundation::Json::object());
  // The connection is requested before the microphone goes on, without waiting for it to come up.
  if (e.startConnectionIfNotConnected) e.startConnectionIfNotConnected();
  if (auto* settings = services_.settings; settings && !settings->get(chat::keys::hasShownTextSpeakFirst)) {
    settings->set(chat::keys::hasShownTextSpeakFirst, true);
  }
  if (services_.haptic) services_.haptic();
  e.micOn();
}

void ImageSpeakButtonModel::stopTranscription() {
  ZORB_ASSERT_UI_THREAD();
  auto& e = *services_.engine;
  if (services_.muted) services_.muted();
  // Read before the microphone is switched off, as both the event and the branch below need the
  // earlier state. With the microphone on, the event reports a mute value of false.
  const bool wasOn = e.isMicOn.value();
  event("image_feed_stop_transcribe", {{"current_mute_value", !wasOn}});
  // A stop while the microphone is already off, such as a forced stop when idle, gives no haptic
  // and makes no second `micOff` call.
  if (wasOn) {
    if (services_.haptic) services_.haptic();
    e.micOff();
  }
}

void ImageSpeakButtonModel::forceStopTranscription() {
  ZORB_ASSERT_UI_THREAD();
  event("image_feed_force_stop_transcribe", foundation::Json::object());
  // Cancels a press that is still waiting, which would otherwise start listening again after the
  // forced stop.
  pressID_.reset();
  setStatus(Status::dormant);
  stopTranscription();
}

void ImageSpeakButtonModel::forceStartTranscription() {
  ZORB_ASSERT_UI_THREAD();
  auto& e = *services_.engine;
  if (!e.micPermissionGranted()) {
    e.presentPermissionSheet.send(true);
    return;
  }
  setStatus(Status::transcriptionStartedLock);
  startTranscription();
}

void ImageSpeakButtonModel::permissionSheetDismissed() {
  ZORB_ASSERT_UI_THREAD();
  micPermissionIsPresented_ = false;
  changed();
  // Dismissed without access: the status is left untouched and no new sheet is requested.
  if (!services_.engine->micPermissionGranted()) return;
  setStatus(Status::transcriptionStartedLock);
  startTranscription();
}

}  // namespace zorb::imagegen
