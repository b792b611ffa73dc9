/*
 * Holds the pending video request and turns the field's text into a video. `show` loads a request
 * into the field, `clear` drops it, and `submit` hands the image and words to the engine while the
 * request is still held. Work that must wait until the submission has returned is posted to the
 * loop. The speech flag steers the icon, the choice of length limit and whether the text is sent
 * as prompt or as speech.
 */
#include "app/imagegen/input/image_mode_video_prompt.h"

#include <map>
#include <memory>
#include <nlohmann/json.hpp>

#include "app/imagegen/input/image_mode_input_model.h"
#include "platform/runtime/task_handle.h"
#include "platform/ui/views/ui_thread.h"

namespace zorb::imagegen {

// Leaves `sourceImage` alone; `show` drops it separately when the request is none. With `prompt`
// gone, `submit` refuses even though an image is still held.
void ImageModeVideoPrompt::reset() {
  prompt.reset();
  isSpeech = false;
}

void ImageModeVideoPrompt::show(const std::optional<VideoPromptRequest>& request) {
  ZORB_ASSERT_UI_THREAD();
  if (!request) {
    reset();
    sourceImage.reset();
    owner_.setText("");
    owner_.setFocus(false);
    owner_.updateSectionSubscriptions();
    owner_.changed();
    return;
  }
  prompt = request->prompt;
  sourceImage = request->image;
  // Must be set before the text: the model cuts new text to the active limit, and this flag
  // selects which limit that is.
  isSpeech = request->isSpeech;
  owner_.setText(request->image.originalPrompt ? trimmingWhitespaceAndNewlines(*request->image.originalPrompt) : "");
  owner_.updateSectionSubscriptions();
  owner_.setFocus(true);
  owner_.changed();
}

void ImageModeVideoPrompt::clear() {
  ZORB_ASSERT_UI_THREAD();
  owner_.setText("");
  reset();
  owner_.updateSectionSubscriptions();
  owner_.changed();
}

std::optional<std::string> ImageModeVideoPrompt::icon() const {
  if (!prompt) return std::nullopt;
  return std::string(isSpeech ? "zorb-waveform" : "zorb-video");
}

bool ImageModeVideoPrompt::showsClearButton() const { return prompt.has_value() && !owner_.hasFocus(); }

bool ImageModeVideoPrompt::submit(const std::string& text) {
  // Nothing has been sent or logged at this point, so the caller can still treat the text as an
  // ordinary prompt.
  if (!prompt || !sourceImage || !sourceImage->imageURL) return false;
  const auto& services = owner_.services_;
  auto& e = *services.engine;
  // Copies, so the image and its URL stay valid if a call below leads to `sourceImage` being
  // replaced or cleared.
  const LumoraImage source = *sourceImage;
  const std::string imageURL = *source.imageURL;
  // Cancels the earlier video conversation of this image once this
  // submission has returned.
  if (services.loop) {
    // The task reaches the model through a weak handle and does nothing once the model is gone.
    std::weak_ptr<ImageModeInputModel*> weak = owner_.self_;
    services.loop->async([weak, imageURL] {
      auto self = weak.lock();
      if (!self) return;
      ImageModeInputModel& m = **self;
      auto& engine = m.engine();
      auto map = engine.imageURLToVideoGenConversationID ? engine.imageURLToVideoGenConversationID()
                                                         : std::map<std::string, std::string>{};
      auto it = map.find(imageURL);
      if (it == map.end()) return;
      m.log("Canceling existing video generation conversation from input: " + it->second);
      if (m.services_.cancelInflightMessage) {
        runtime::spawnDetached(*m.services_.loop, m.services_.cancelInflightMessage(it->second));
      }
    });
  }
  // The words travel in one slot only: "Hello" is sent as an empty prompt with speech "Hello" when
  // spoken, otherwise as prompt "Hello" with no speech.
  const std::string promptText = isSpeech ? std::string() : text;
  const std::optional<std::string> speech = isSpeech ? std::optional<std::string>(text) : std::nullopt;
  owner_.log("Starting video generation from input - prompt: " + promptText + ", speech: " + speech.value_or("none"));
  // The analytics events carry no text the user wrote.
  owner_.event("image_feed_animate_with_text_submitted", foundation::Json::object());
  if (services.loop && services.videoProgressUpdated) {
    // Progress is keyed by the asset ID, or by the image URL when the image has none.
    const std::string key = source.assetId.value_or(imageURL);
    std::optional<std::string> postID;
    if (source.associatedPost) postID = *source.associatedPostID();
    // The callback is copied into the task, so this report goes out even if the model is destroyed
    // first.
    auto progress = services.videoProgressUpdated;
    services.loop->async([progress, key, postID] { progress(key, postID, 0.5); });
  }
  if (e.saveImage) e.saveImage(source, false);
  e.setLightboxLiked.send({imageURL, true});
  owner_.event("lumora_video_gen_start",
               {{"mode", speech ? "speech" : "custom"},
                {"image_url", imageURL},
                {"websocket_connected", owner_.connection == ImageGenerationConnectionState::connected}});
  if (e.makeVideo) e.makeVideo(source, promptText, std::string("normal"), "video_prompt", speech);
  // True means the text was taken as a video request; it is also returned when the engine has no
  // `makeVideo`.
  return true;
}

}  // namespace zorb::imagegen
