// LumoraScreenSignals: the channels through which the image screens (feed,
// library, viewer, input bar, camera popover, toolbar button, toasts) and
// the engine ask one another to act, and the few values they share (the
// item shown in the viewer, whether the camera popover is up, whether a
// prompt is being edited). Beyond those values the signals carry no engine
// state: one side sends, the other listens.
//
// Threading: main loop only; every channel delivers where it is sent.
// Ownership: `ImageGenerationManager` owns one for its whole life and hands
// it to every screen by reference.
//
//   auto sub = manager.signals().showGallery().sink([&](std::monostate) { openGallery(); });
//   manager.signals().showGallery().send({});
#pragma once

#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <variant>
#include <vector>

#include "app/models/imagegen/feed_preview_url.h"
#include "app/models/imagegen/lumora_image.h"
#include "app/models/imagegen/lumora_prompt.h"
#include "app/models/imagegen/lumora_toast_message.h"
#include "platform/runtime/current_value_subject.h"
#include "platform/runtime/passthrough_subject.h"
#include "platform/ui/core/image.h"
#include "platform/ui/core/rect.h"

namespace zorb::imagegen {

class LumoraScreenSignals {
 public:
  using Signal = runtime::PassthroughSubject<std::monostate>;
  template <typename T>
  using Channel = runtime::PassthroughSubject<T>;
  template <typename T>
  using Value = runtime::CurrentValueSubject<T>;

  // ---- From the settings, the main screen and the engine ----

  // The NSFW or kids-mode setting or the signed-in account changed: the
  // engine and the feed reload.
  Signal& reloadData() { return reloadData_; }
  // Toasts over the image screens; none hides the current one.
  Channel<std::optional<LumoraToastMessage>>& showErrorMessage() { return showErrorMessage_; }
  // A shared media post to open in the viewer.
  Channel<LumoraImage>& sharedMediaPost() { return sharedMediaPost_; }
  // A picture handed to the app, for the feed to upload, with its text.
  Channel<std::pair<ui::Image, std::string>>& uploadImageRequested() { return uploadImageRequested_; }
  // The feed's state was reset: the feed empties.
  Signal& clearAll() { return clearAll_; }
  // The spoken prompt so far is dropped from the input bar.
  Signal& removeUtterance() { return removeUtterance_; }
  // A video arrived over the feed: (local file URL, remote URL, image
  // reference, job id).
  Channel<std::tuple<std::string, std::optional<std::string>, std::string, std::string>>& updateVideo() {
    return updateVideo_;
  }
  // A video's progress over the feed: (percentage, image reference, job id).
  Channel<std::tuple<double, std::string, std::string>>& updateVideoProgress() { return updateVideoProgress_; }
  // A video stream's failure text from the chat's stream handler (the viewer listens).
  Channel<std::string>& videoGenerationStreamingError() { return videoGenerationStreamingError_; }

  // ---- To the input bar, its hold-to-speak button and the camera popover ----

  Signal& activateTranscriptionStartedLock() { return activateTranscriptionStartedLock_; }
  Signal& forceStartSpeaking() { return forceStartSpeaking_; }
  Signal& forceStopSpeaking() { return forceStopSpeaking_; }
  Channel<bool>& setInputFocused() { return setInputFocused_; }
  Channel<LumoraPrompt>& setInputText() { return setInputText_; }
  Channel<LumoraPrompt>& setInputTextEditMode() { return setInputTextEditMode_; }
  Signal& removeEditMode() { return removeEditMode_; }
  Channel<bool>& showInputView() { return showInputView_; }
  Channel<bool>& inputHasFocusChanged() { return inputHasFocusChanged_; }
  Value<bool>& isPresentingCameraPopover() { return isPresentingCameraPopover_; }
  Channel<ui::Rect>& cameraPopoverButtonFrame() { return cameraPopoverButtonFrame_; }
  // (prompt, item, whether the item is shown) for the input bar; none hides.
  Channel<std::optional<std::tuple<LumoraPrompt, LumoraImage, bool>>>& showVideoPrompt() { return showVideoPrompt_; }
  Value<bool>& isEditingPrompt() { return isEditingPrompt_; }

  // ---- To the feed ----

  Channel<std::string>& deleteRequestIDSection() { return deleteRequestIDSection_; }
  Signal& showGallery() { return showGallery_; }
  Signal& dismissToFeed() { return dismissToFeed_; }
  Signal& showUploadImageGallery() { return showUploadImageGallery_; }
  Signal& showCamera() { return showCamera_; }
  Channel<bool>& showUploadImageButton() { return showUploadImageButton_; }
  Channel<std::string>& scrollToRequestID() { return scrollToRequestID_; }
  Value<bool>& cameraRollViewInView() { return cameraRollViewInView_; }
  Signal& forceStopEditing() { return forceStopEditing_; }

  // ---- To the viewer and the tiles ----

  // The item the viewer shows; none while it is closed.
  Value<std::optional<LumoraImage>>& currentLightboxDisplayedImage() { return currentLightboxDisplayedImage_; }
  // (image URL, liked)
  Channel<std::pair<std::string, bool>>& setLightboxLiked() { return setLightboxLiked_; }
  // A tile's make-video button was tapped (this run only).
  Value<bool>& hasCreatedAVideo() { return hasCreatedAVideo_; }

 private:
  Signal reloadData_;
  Channel<std::optional<LumoraToastMessage>> showErrorMessage_;
  Channel<LumoraImage> sharedMediaPost_;
  Channel<std::pair<ui::Image, std::string>> uploadImageRequested_;
  Signal clearAll_;
  Signal removeUtterance_;
  Channel<std::tuple<std::string, std::optional<std::string>, std::string, std::string>> updateVideo_;
  Channel<std::tuple<double, std::string, std::string>> updateVideoProgress_;
  Channel<std::string> videoGenerationStreamingError_;

  Signal activateTranscriptionStartedLock_;
  Signal forceStartSpeaking_;
  Signal forceStopSpeaking_;
  Channel<bool> setInputFocused_;
  Channel<LumoraPrompt> setInputText_;
  Channel<LumoraPrompt> setInputTextEditMode_;
  Signal removeEditMode_;
  Channel<bool> showInputView_;
  Channel<bool> inputHasFocusChanged_;
  Value<bool> isPresentingCameraPopover_{false};
  Channel<ui::Rect> cameraPopoverButtonFrame_;
  Channel<std::optional<std::tuple<LumoraPrompt, LumoraImage, bool>>> showVideoPrompt_;
  Value<bool> isEditingPrompt_{false};

  Channel<std::string> deleteRequestIDSection_;
  Signal showGallery_;
  Signal dismissToFeed_;
  Signal showUploadImageGallery_;
  Signal showCamera_;
  Channel<bool> showUploadImageButton_;
  Channel<std::string> scrollToRequestID_;
  Value<bool> cameraRollViewInView_{true};
  Signal forceStopEditing_;

  Value<std::optional<LumoraImage>> currentLightboxDisplayedImage_{std::nullopt};
  Channel<std::pair<std::string, bool>> setLightboxLiked_;
  Value<bool> hasCreatedAVideo_{false};
};

}  // namespace zorb::imagegen
