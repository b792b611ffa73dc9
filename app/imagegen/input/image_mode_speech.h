// ImageModeSpeech: the spoken side of the image tab's input bar: the
// transcript bubble of the last utterance with its confirmation, the undo
// target of the last confirmed request, the speak button's visibility and
// the one-time speak tip. An unconfirmed utterance and a confirmed one's
// raw words leave the bubble after `kShowTranscriptDuration` seconds.
//
// Threading: main loop only; the delayed checks run there and are dropped
// once the input model is gone.
// Ownership: a part of ImageModeInputModel, made and held by it; it reads
// the model's focus and editing state and drives the model's field.
//
//   model.speech().receivedUtterance("a fox in the snow", "r1");
//   model.speech().acceptedConfirmation("A red fox in fresh snow", "r1");
//   model.speech().undoLastPrompt();  // deletes request r1's section
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "app/imagegen/input/image_mode_transcription_status.h"

namespace zorb::imagegen {

class ImageModeInputModel;

// The transcript bubble's content.
struct ImageModeUtterance {
  std::string requestID;
  std::optional<std::string> utterance;
  std::optional<std::string> confirmation;
  bool operator==(const ImageModeUtterance&) const = default;
};

class ImageModeSpeech {
 public:
  static constexpr double kShowTranscriptDuration = 6.0;

  explicit ImageModeSpeech(ImageModeInputModel& owner) : owner_(owner) {}
  ImageModeSpeech(const ImageModeSpeech&) = delete;
  ImageModeSpeech& operator=(const ImageModeSpeech&) = delete;

  std::optional<ImageModeUtterance> utterance;
  // The last confirmed request, which the undo button deletes.
  std::optional<std::string> latestRequestID;
  ImageModeTranscriptionStatus transcriptionStatus = ImageModeTranscriptionStatus::dormant;
  // False while the field has focus.
  bool showSpeakButton = true;
  bool showSpeakTip = false;

  // The speak button shows unless the bar is editing, an uploaded image is
  // being edited, or the field has focus while nothing is being heard.
  bool showsSpeakButton() const;
  bool showsUndoButton() const;

  void setTranscriptionStatus(ImageModeTranscriptionStatus status);
  // Hides the tip and starts listening.
  void speakTipTapped();
  // The speak button's start hides the speak tip.
  void speakButtonUnmuted();
  // Puts the engine's last prompt in the field for editing.
  void editConfirmedPrompt();
  // Deletes the last confirmed request's section; nothing without one.
  void undoLastPrompt();

  // ---- Reactions to the engine's recognizer ----
  void receivedUtterance(const std::string& text, const std::string& requestID);
  void rejectedUtterance(const std::string& requestID);
  void acceptedConfirmation(const std::string& confirmation, const std::string& requestID);
  void removeUtterance();

 private:
  void afterTranscriptDuration(std::function<void(ImageModeSpeech&)> check);

  ImageModeInputModel& owner_;
};

}  // namespace zorb::imagegen
