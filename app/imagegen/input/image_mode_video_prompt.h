// ImageModeVideoPrompt: a video to be made from an image, as the image
// tab's input bar holds it between the engine asking for it and the person
// sending it: the prompt, the source image, whether the words are to be
// spoken in the video, the field's leading icon, and the submission that
// saves and likes the image, starts the video and cancels an earlier video
// conversation of the same image.
//
// Threading: main loop only; the cancel of the earlier conversation and the
// first progress report are posted there, after the submission returns.
// Ownership: a part of ImageModeInputModel, made and held by it; it drives
// the model's field and focus and reaches the engine and the conversation
// store through the model's services.
//
//   model.video().show(VideoPromptRequest{prompt, image, /*isSpeech=*/true});
//   model.setText("Hello from the beach");
//   model.submitIfAllowed();  // makes the video
#pragma once

#include <optional>
#include <string>

#include "app/imagegen/input/image_input_engine.h"

namespace zorb::imagegen {

class ImageModeInputModel;

class ImageModeVideoPrompt {
 public:
  explicit ImageModeVideoPrompt(ImageModeInputModel& owner) : owner_(owner) {}
  ImageModeVideoPrompt(const ImageModeVideoPrompt&) = delete;
  ImageModeVideoPrompt& operator=(const ImageModeVideoPrompt&) = delete;

  std::optional<LumoraPrompt> prompt;
  std::optional<LumoraImage> sourceImage;
  // The typed words are spoken in the video rather than describing it.
  bool isSpeech = false;

  // A request fills the field with the image's original prompt and takes
  // focus; none clears the prompt, the field and the focus.
  void show(const std::optional<VideoPromptRequest>& request);
  // Drops the prompt and the typed text; the source image stays.
  void clear();
  // The field's leading icon ("zorb-waveform", "zorb-video"); none without
  // a prompt.
  std::optional<std::string> icon() const;
  bool showsClearButton() const;

 private:
  friend class ImageModeInputModel;

  // Starts the video from `text`; false when there is no prompt or its
  // image has no URL, and the text goes down another road.
  bool submit(const std::string& text);
  // Forgets the prompt and the speech flag.
  void reset();

  ImageModeInputModel& owner_;
};

}  // namespace zorb::imagegen
