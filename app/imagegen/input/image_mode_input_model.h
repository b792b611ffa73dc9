// ImageModeInputModel: the state of the image tab's input bar and what it
// does with it. It mirrors the engine, the remote configuration and the
// sidebars into its state, derives what the bar shows (input row, field
// enabled, library and send buttons, placeholder), raises the speak and
// upload tips once each, and hands what was typed to the engine down one of
// three roads: a video made from an image, an edit of an uploaded image, or
// a new text prompt.
//
// Its parts hold the rest, each with its state and behaviour: `speech()`
// the spoken-prompt transcript with its undo target and the speak button,
// `camera()` the camera button and popover, `video()` the video prompt,
// `limit()` the configured character limits (grapheme clusters) and the
// counter, and `lightbox()` the shown image and the edit of an upload.
//
// Subscriptions start with `start` (the bar appearing) and end with `stop`
// or destruction. Those of the input section (sidebar progress and page,
// utterances) live only while the input row shows; each time the row
// appears on the image page counts as one opening of the page.
//
// Analytics carry no text the user typed or spoke.
//
// Threading: main loop only; the transcript's delayed checks run there.
// Ownership: the bar's view owns one; it borrows the engine, the
// configuration, the sidebars and the settings, which outlive it.
//
//   ImageModeInputModel model(loop, services);
//   model.start();
//   model.setText("a lighthouse at dusk");
//   model.submitIfAllowed();
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/chat/user/user_settings.h"
#include "app/imagegen/input/image_input_configuration.h"
#include "app/imagegen/input/image_input_engine.h"
#include "app/imagegen/input/image_mode_camera.h"
#include "app/imagegen/input/image_mode_lightbox.h"
#include "app/imagegen/input/image_mode_prompt_limit.h"
#include "app/imagegen/input/image_mode_speech.h"
#include "app/imagegen/input/image_mode_video_prompt.h"
#include "app/shell/main/sidebars_manager.h"
#include "platform/foundation/json_fwd.h"
#include "platform/runtime/cancellable.h"
#include "platform/runtime/main_loop.h"
#include "platform/runtime/task.h"
#include "platform/ui/declarative/state.h"

namespace zorb::imagegen {

struct ImageModeInputServices {
  runtime::MainLoop* loop = nullptr;
  std::shared_ptr<ImageInputEngine> engine;
  ImageInputConfiguration* configuration = nullptr;
  std::shared_ptr<shell::SidebarsManager> sidebars;
  // The stored tip flags and the opening count; none keeps them unstored.
  chat::UserSettings* settings = nullptr;
  // Hides the app-wide education tip, when there is a tip manager (the
  // field gaining focus does); none: no tips to hide.
  std::function<void()> hideEducation;
  // The chat's cancel of a conversation's reply in flight.
  std::function<runtime::Task<void>(std::optional<std::string> conversationID)> cancelInflightMessage;
  // The conversation store's video progress (key, post id, progress).
  std::function<void(const std::string& key, const std::optional<std::string>& postID, double progress)>
      videoProgressUpdated;
  std::function<void(const std::string& name, const foundation::Json& properties)> event;
  std::function<void(const std::string& line)> log;
  // Fresh request ids; a random UUID when empty.
  std::function<std::string()> makeRequestID;
};

class ImageModeInputModel : public ui::ObservableObject {
 public:
  static constexpr const char* kUploadNotFinished = "Image has not finished uploading";

  explicit ImageModeInputModel(ImageModeInputServices services);
  ~ImageModeInputModel() override;
  ImageModeInputModel(const ImageModeInputModel&) = delete;
  ImageModeInputModel& operator=(const ImageModeInputModel&) = delete;

  // Subscribes to the engine, the configuration and the sidebars; a second
  // call does nothing until `stop`.
  void start();
  void stop();

  // ---- Parts ----
  ImageModeSpeech& speech() { return speech_; }
  const ImageModeSpeech& speech() const { return speech_; }
  ImageModeCamera& camera() { return camera_; }
  const ImageModeCamera& camera() const { return camera_; }
  ImageModeVideoPrompt& video() { return video_; }
  const ImageModeVideoPrompt& video() const { return video_; }
  ImageModePromptLimit& limit() { return limit_; }
  const ImageModePromptLimit& limit() const { return limit_; }
  ImageModeLightbox& lightbox() { return lightbox_; }
  const ImageModeLightbox& lightbox() const { return lightbox_; }

  // ---- State ----
  bool showInputView = true;
  std::optional<LumoraPrompt> prompt;
  bool isEditing = false;
  bool isEditingPrompt = false;
  std::int64_t savedPostsCount = 0;
  ImageGenerationConnectionState connection = ImageGenerationConnectionState::disconnected;

  const std::string& text() const { return text_; }
  bool hasFocus() const { return hasFocus_; }

  // ---- Derived conditions ----
  bool showsInputRow() const;
  bool isFieldEnabled() const;
  bool showsLibraryButton() const;
  bool showsSendButton() const;
  bool sendEnabled() const;
  std::string trimmedText() const;
  // The placeholder and its opacity.
  std::pair<std::string, double> placeholder() const;
  int lineLimit() const { return isEditing ? 50 : 10; }

  // ---- Field ----
  // The typed text; the limit applies at once, as the field changes.
  void setText(std::string text);
  // Focus changes run the focus handler when the value changes.
  void setFocus(bool focused);

  // ---- Actions ----
  void submitIfAllowed();
  void submitPrompt();

  // ---- Reactions (public for hosts and tests) ----
  void handleSidebarLayout(appui::SidebarLayout layout);
  void handleLeftbarShownPercent(double percent);

  ImageInputEngine& engine() const { return *services_.engine; }
  const std::shared_ptr<ImageInputEngine>& engineShared() const { return services_.engine; }
  runtime::MainLoop* loop() const { return services_.loop; }

 private:
  friend class ImageModeSpeech;
  friend class ImageModeCamera;
  friend class ImageModeVideoPrompt;
  friend class ImageModeLightbox;

  void handleFocusChange(bool oldValue, bool newValue);
  void updateSectionSubscriptions();
  void changed();
  void event(const std::string& name, const foundation::Json& properties) const;
  void log(const std::string& line) const;

  ImageModeInputServices services_;
  ImageModeSpeech speech_{*this};
  ImageModeCamera camera_{*this};
  ImageModeVideoPrompt video_{*this};
  ImageModePromptLimit limit_{*this};
  ImageModeLightbox lightbox_{*this};
  std::string text_;
  bool hasFocus_ = false;
  bool started_ = false;
  bool sectionLive_ = false;
  runtime::CancellableSet subscriptions_;
  runtime::CancellableSet sectionSubscriptions_;
  // Lets posted work find the model, and drops it once the model is gone.
  std::shared_ptr<ImageModeInputModel*> self_;
};

// Whitespace and newlines removed at both ends (Unicode white space).
std::string trimmingWhitespaceAndNewlines(const std::string& text);
// The first `count` grapheme clusters of `text`.
std::string prefixGraphemes(const std::string& text, std::size_t count);

}  // namespace zorb::imagegen
