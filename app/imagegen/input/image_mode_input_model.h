// ImageModeInputModel: the state of the image tab's input bar and what it
// does with it. It mirrors the engine, the remote configuration and the
// sidebars into its state, derives what the bar shows (input row, field
// enabled, library, speak, undo, camera and send buttons, placeholder,
// counter), keeps the spoken-prompt transcript with its undo target, limits
// the typed text to the configured number of characters (grapheme
// clusters), raises the speak and upload tips once each, and hands what was
// typed to the engine down one of three roads: a video made from an image,
// an edit of an uploaded image, or a new text prompt.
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
#include "app/imagegen/input/image_mode_transcription_status.h"
#include "app/shell/main/sidebars_manager.h"
#include "platform/foundation/json_fwd.h"
#include "platform/runtime/cancellable.h"
#include "platform/runtime/main_loop.h"
#include "platform/runtime/task.h"
#include "platform/ui/core/color.h"
#include "platform/ui/declarative/state.h"

namespace zorb::imagegen {

// The transcript bubble's content.
struct ImageModeUtterance {
  std::string requestID;
  std::optional<std::string> utterance;
  std::optional<std::string> confirmation;
  bool operator==(const ImageModeUtterance&) const = default;
};

// The character counter above the send button.
struct PromptCounter {
  std::int64_t remaining = 0;
  enum class Tint { normal, yellow, red } tint = Tint::normal;
  // Below 70 % of the limit the counter is blurred and transparent.
  bool visible = false;
};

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
  static constexpr double kShowTranscriptDuration = 6.0;
  static constexpr const char* kUploadNotFinished = "Image has not finished uploading";

  explicit ImageModeInputModel(ImageModeInputServices services);
  ~ImageModeInputModel() override;
  ImageModeInputModel(const ImageModeInputModel&) = delete;
  ImageModeInputModel& operator=(const ImageModeInputModel&) = delete;

  // Subscribes to the engine, the configuration and the sidebars; a second
  // call does nothing until `stop`.
  void start();
  void stop();

  // ---- State ----
  bool showInputView = true;
  std::optional<LumoraPrompt> prompt;
  bool isEditing = false;
  bool isEditingPrompt = false;
  bool showSpeakButton = true;
  std::optional<ImageModeUtterance> utterance;
  std::optional<LumoraPrompt> videoPrompt;
  std::optional<LumoraImage> videoPromptSourceImage;
  bool videoIsSpeech = false;
  std::optional<LumoraImage> currentLightboxDisplayedImage;
  bool allowImageEditSend = true;
  std::optional<bool> customOptionsEnabled;
  std::optional<std::string> latestRequestID;
  ImageModeTranscriptionStatus transcriptionStatus = ImageModeTranscriptionStatus::dormant;
  std::int64_t savedPostsCount = 0;
  bool showSpeakTip = false;
  bool showUploadTip = false;
  bool isCameraPopoverEnabled = false;
  bool isPresentingCameraPopover = false;
  std::optional<std::int64_t> speechPromptMaxChars;
  std::optional<std::int64_t> promptMaxChars;
  bool hasHadFirstFocus = false;
  ImageGenerationConnectionState connection = ImageGenerationConnectionState::disconnected;

  const std::string& text() const { return text_; }
  bool hasFocus() const { return hasFocus_; }

  // ---- Derived conditions ----
  bool isEditingUploadedImage() const;
  bool showsInputRow() const;
  bool isFieldEnabled() const;
  bool showsLibraryButton() const;
  bool showsSpeakButton() const;
  bool showsUndoButton() const;
  bool showsCameraButton() const;
  bool showsSendButton() const;
  bool showsClearVideoPromptButton() const;
  bool showsPencil() const;
  bool canSendImageEdit() const;
  std::optional<std::int64_t> activeLimit() const;
  bool isWithinCharacterLimit() const;
  bool sendEnabled() const;
  std::string trimmedText() const;
  std::optional<PromptCounter> counter() const;
  // The placeholder and its opacity.
  std::pair<std::string, double> placeholder() const;
  // The leading icon of a video prompt ("zorb-waveform", "zorb-video").
  std::optional<std::string> videoIcon() const;
  int lineLimit() const { return isEditing ? 50 : 10; }

  // ---- Field ----
  // The typed text; the limit applies at once, as the field changes.
  void setText(std::string text);
  // Focus changes run the focus handler when the value changes.
  void setFocus(bool focused);
  void setTranscriptionStatus(ImageModeTranscriptionStatus status);

  // ---- Actions ----
  void submitIfAllowed();
  void submitPrompt();
  void cameraButtonTapped();
  void clearVideoPrompt();
  void speakTipTapped();
  void editConfirmedPrompt();
  void undoLastPrompt();
  // The speak button's start hides the speak tip.
  void speakButtonUnmuted();

  // ---- Reactions (public for hosts and tests) ----
  void handleVideoPrompt(const std::optional<VideoPromptRequest>& request);
  void handleSidebarLayout(appui::SidebarLayout layout);
  void handleLeftbarShownPercent(double percent);
  void updateAllowImageEditSend(const std::string& assetID);
  void receivedUtterance(const std::string& text, const std::string& requestID);
  void rejectedUtterance(const std::string& requestID);
  void acceptedConfirmation(const std::string& confirmation, const std::string& requestID);
  void removeUtterance();

  ImageInputEngine& engine() const { return *services_.engine; }
  const std::shared_ptr<ImageInputEngine>& engineShared() const { return services_.engine; }
  runtime::MainLoop* loop() const { return services_.loop; }

 private:
  void handleFocusChange(bool oldValue, bool newValue);
  void enforceCharacterLimit(const std::string& value);
  void updateSectionSubscriptions();
  void changed();
  void event(const std::string& name, const foundation::Json& properties) const;
  void log(const std::string& line) const;
  void afterTranscriptDuration(std::function<void(ImageModeInputModel&)> check);
  bool submitVideoPrompt(const std::string& text);
  void submitImageEdit(const std::string& text);

  ImageModeInputServices services_;
  std::string text_;
  bool hasFocus_ = false;
  bool started_ = false;
  bool sectionLive_ = false;
  runtime::CancellableSet subscriptions_;
  runtime::CancellableSet sectionSubscriptions_;
  std::shared_ptr<ImageModeInputModel*> self_;
};

// Whitespace and newlines removed at both ends (Unicode white space).
std::string trimmingWhitespaceAndNewlines(const std::string& text);
// The first `count` grapheme clusters of `text`.
std::string prefixGraphemes(const std::string& text, std::size_t count);

}  // namespace zorb::imagegen
