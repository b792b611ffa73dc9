/*
 * Keeps the bubble, undo and speak-button state in plain fields and tells the model through
 * `changed` when it alters them. Recognizer reactions fill `utterance`; rejection and confirmation
 * also post a delayed check, which compares request IDs so that an old timer can't wipe a newer
 * utterance. The user's actions run the other way, pushing text into the model's field or commands
 * to the engine.
 */
#include "app/imagegen/input/image_mode_speech.h"

#include <chrono>
#include <memory>
#include <utility>

#include "app/imagegen/input/image_mode_input_model.h"
#include "platform/ui/views/ui_thread.h"

namespace zorb::imagegen {

bool ImageModeSpeech::showsSpeakButton() const {
  return !owner_.isEditing && !owner_.lightbox().isEditingUploadedImage() &&
         !(!showSpeakButton && transcriptionStatus == ImageModeTranscriptionStatus::dormant);
}

bool ImageModeSpeech::showsUndoButton() const { return latestRequestID.has_value() && !owner_.hasFocus(); }

void ImageModeSpeech::setTranscriptionStatus(ImageModeTranscriptionStatus status) {
  ZORB_ASSERT_UI_THREAD();
  if (status == transcriptionStatus) return;
  transcriptionStatus = status;
  owner_.changed();
}

// Runs `check` once after the delay, or not at all without a loop. The task holds a weak handle
// rather than `this`, because the model may be destroyed while it waits.
void ImageModeSpeech::afterTranscriptDuration(std::function<void(ImageModeSpeech&)> check) {
  auto* loop = owner_.services_.loop;
  if (!loop) return;
  std::weak_ptr<ImageModeInputModel*> weak = owner_.self_;
  loop->asyncAfter(
      std::chrono::duration_cast<runtime::MainLoop::Duration>(std::chrono::duration<double>(kShowTranscriptDuration)),
      [weak, check = std::move(check)] {
        if (auto self = weak.lock()) check((**self).speech());
      });
}

void ImageModeSpeech::receivedUtterance(const std::string& text, const std::string& requestID) {
  ZORB_ASSERT_UI_THREAD();
  // Replaces the whole value, so the confirmation of an earlier request can't stand beside the new
  // words.
  utterance = ImageModeUtterance{requestID, text, std::nullopt};
  owner_.changed();
}

void ImageModeSpeech::rejectedUtterance(const std::string& requestID) {
  ZORB_ASSERT_UI_THREAD();
  afterTranscriptDuration([requestID](ImageModeSpeech& s) {
    // A confirmation that arrived during the delay keeps the bubble.
    if (s.utterance && s.utterance->requestID == requestID && !s.utterance->confirmation) {
      s.utterance.reset();
      s.owner_.changed();
    }
  });
}

void ImageModeSpeech::acceptedConfirmation(const std::string& confirmation, const std::string& requestID) {
  ZORB_ASSERT_UI_THREAD();
  // Without an utterance there is no bubble to confirm, but the request still becomes the undo
  // target below.
  if (utterance) utterance->confirmation = confirmation;
  latestRequestID = requestID;
  owner_.changed();
  afterTranscriptDuration([requestID](ImageModeSpeech& s) {
    if (s.utterance && s.utterance->requestID == requestID) {
      s.utterance->utterance.reset();
      s.owner_.changed();
    }
  });
}

void ImageModeSpeech::removeUtterance() {
  ZORB_ASSERT_UI_THREAD();
  latestRequestID.reset();
  utterance.reset();
  owner_.changed();
}

void ImageModeSpeech::editConfirmedPrompt() {
  ZORB_ASSERT_UI_THREAD();
  auto& e = owner_.engine();
  std::optional<LumoraPrompt> last = e.lastPrompt ? e.lastPrompt() : std::nullopt;
  // Leaves before anything changes, so without a last prompt the field, the focus and the bubble
  // stay as they are.
  if (!last) return;
  owner_.setText(last->prompt);
  owner_.setFocus(true);
  utterance.reset();
  owner_.changed();
  e.forceStopSpeaking.send({});
}

void ImageModeSpeech::undoLastPrompt() {
  ZORB_ASSERT_UI_THREAD();
  if (!latestRequestID) return;
  // Copied and cleared before the send, so a second tap finds no ID and the deletion is sent once.
  const std::string requestID = *latestRequestID;
  latestRequestID.reset();
  owner_.engine().deleteRequestIDSection.send(requestID);
  utterance.reset();
  owner_.changed();
}

void ImageModeSpeech::speakTipTapped() {
  ZORB_ASSERT_UI_THREAD();
  showSpeakTip = false;
  owner_.changed();
  owner_.engine().forceStartSpeaking.send({});
}

void ImageModeSpeech::speakButtonUnmuted() {
  ZORB_ASSERT_UI_THREAD();
  if (!showSpeakTip) return;
  showSpeakTip = false;
  owner_.changed();
}

}  // namespace zorb::imagegen
