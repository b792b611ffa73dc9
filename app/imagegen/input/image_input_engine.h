// ImageInputEngine: what the image tab's input bar, hold-to-speak button and
// camera popover use of the image generation engine: its subjects (in both
// directions), the state they read (the last prompt, the video conversations
// by image URL, the edit conversations by asset id) and the operations they
// call (text prompt, video, favourite, image edit, microphone on and off,
// reconnect).
//
// The engine object does not publish most of these subjects yet, so this
// one holds them; `linkImageInputEngine` forwards what the engine already
// has (connection state, utterances, last prompt, toasts, lightbox image,
// text prompts, reconnect) both ways. When the engine publishes the rest,
// the link forwards those too and the screens keep this interface.
//
// The microphone: `micOn` asks the permission model first (missing: isMicOn
// false and the permission sheet, nothing else), then publishes isMicOn
// true and starts the capture hook; `micOff` publishes false, stops the
// capture and sends a level of 0 when it ran.
//
// Threading: main loop only; every subject sends there.
// Ownership: shared by the bar, the button, the popover and the host; the
// link holds the engine by reference and must not outlive it.
//
//   auto engine = std::make_shared<ImageInputEngine>();
//   engine->sendTextPrompt = [&](const std::string& t, const std::string& id) { ... };
//   engine->forceStopSpeaking.send({});
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <variant>
#include <vector>

#include "app/models/imagegen/image_generation_connection_state.h"
#include "app/models/imagegen/lumora_image.h"
#include "app/models/imagegen/lumora_image_edit_conversation.h"
#include "app/models/imagegen/lumora_post.h"
#include "app/models/imagegen/lumora_prompt.h"
#include "app/models/imagegen/lumora_toast_message.h"
#include "app/voice/permissions/zorb_speech_permission_status.h"
#include "platform/runtime/cancellable.h"
#include "platform/runtime/current_value_subject.h"
#include "platform/runtime/passthrough_subject.h"
#include "platform/ui/core/image.h"
#include "platform/ui/core/rect.h"

namespace zorb::imagegen {

class ImageGenerationManager;

// A request for the prompt of a video made from `image`; `isSpeech`: the
// video is to speak the text.
struct VideoPromptRequest {
  LumoraPrompt prompt;
  LumoraImage image;
  bool isSpeech = false;
};

class ImageInputEngine {
 public:
  using Signal = runtime::PassthroughSubject<std::monostate>;
  using TextAndRequest = std::pair<std::string, std::string>;

  // Out of line: the many subjects and hooks are built and torn down once,
  // in the input library.
  ImageInputEngine();
  ~ImageInputEngine();
  ImageInputEngine(const ImageInputEngine&) = delete;
  ImageInputEngine& operator=(const ImageInputEngine&) = delete;

  // ---- What the engine publishes ----
  runtime::CurrentValueSubject<ImageGenerationConnectionState> isConnected{ImageGenerationConnectionState::disconnected};
  runtime::PassthroughSubject<bool> showInputView;
  Signal removeEditMode;
  runtime::CurrentValueSubject<bool> isEditingPrompt{false};
  runtime::PassthroughSubject<LumoraPrompt> setInputTextEditMode;
  runtime::PassthroughSubject<LumoraPrompt> setInputText;
  runtime::PassthroughSubject<bool> setInputFocused;
  runtime::CurrentValueSubject<std::vector<LumoraPost>> savedPostsUpdated{std::vector<LumoraPost>{}};
  // Video progress events (percent, key, post id).
  runtime::PassthroughSubject<std::tuple<double, std::string, std::string>> updateVideoProgress;
  runtime::CurrentValueSubject<std::optional<LumoraImage>> currentLightboxDisplayedImage{std::nullopt};
  runtime::PassthroughSubject<std::string> imageAssetIDToImageEditConversationChangedFor;
  runtime::PassthroughSubject<std::optional<VideoPromptRequest>> showVideoPrompt;
  runtime::PassthroughSubject<TextAndRequest> receivedUtterance;
  runtime::PassthroughSubject<TextAndRequest> rejectedUtterance;
  runtime::PassthroughSubject<TextAndRequest> acceptedConfirmation;
  Signal removeUtterance;
  runtime::CurrentValueSubject<bool> isMicOn{false};
  // Microphone level, 0...1, one value per buffer while listening.
  runtime::CurrentValueSubject<double> currentAmplitude{0};
  Signal activateTranscriptionStartedLock;
  Signal forceStartSpeaking;
  Signal forceStopSpeaking;

  // ---- Shared between the screens of the tab ----
  runtime::CurrentValueSubject<bool> isPresentingCameraPopover{false};
  // The input row's camera button, in window coordinates.
  runtime::PassthroughSubject<ui::Rect> cameraPopoverButtonFrame;
  Signal showCamera;
  Signal showUploadImageGallery;
  // The library button asks for the library.
  Signal showGallery;

  // ---- What the input sends to the engine ----
  runtime::PassthroughSubject<bool> inputHasFocusChanged;
  runtime::PassthroughSubject<std::string> deleteRequestIDSection;
  runtime::PassthroughSubject<std::optional<LumoraToastMessage>> showErrorMessage;
  // (image URL, liked)
  runtime::PassthroughSubject<std::pair<std::string, bool>> setLightboxLiked;

  // ---- State the input reads; each empty hook reads as nothing ----
  std::function<std::optional<LumoraPrompt>()> lastPrompt;
  std::function<std::map<std::string, std::string>()> imageURLToVideoGenConversationID;
  std::function<std::optional<LumoraImageEditConversation>(const std::string& assetID)> imageEditConversation;
  // The picture of a saved item, from the engine's cache or the network;
  // `done` gets none for a placeholder or a failed load.
  std::function<void(const LumoraImage& image, std::function<void(std::optional<ui::Image>)> done)> loadImage;

  // ---- Operations; each empty hook does nothing ----
  std::function<void()> startConnectionIfNotConnected;
  std::function<void(const std::string& text, const std::string& requestID)> sendTextPrompt;
  std::function<void(const LumoraImage& image, const std::string& prompt, const std::optional<std::string>& mode,
                     const std::string& source, const std::optional<std::string>& speech)>
      makeVideo;
  std::function<void(const LumoraImage& image, bool isVideo)> saveImage;
  std::function<void(const std::string& assetID, const std::string& text)> editUploadedImage;

  // ---- Microphone ----
  // The permission model's microphone status and its sheet request.
  std::function<voice::ZorbSpeechPermissionStatus()> micPermissionStatus;
  runtime::PassthroughSubject<bool> presentPermissionSheet;
  // Starts and stops the capture that streams to the recogniser; `stop`
  // answers whether a capture was running.
  std::function<void()> startCapture;
  std::function<bool()> stopCapture;

  bool micPermissionGranted() const {
    return micPermissionStatus && micPermissionStatus() == voice::ZorbSpeechPermissionStatus::granted;
  }
  void micOn();
  void micOff();

  // The subscriptions of a link, kept as long as this object.
  runtime::CancellableSet links;
};

// Forwards the engine's subjects and operations that exist into `input`,
// and `input`'s toasts out to the engine. Subscriptions live in `input.links`.
void linkImageInputEngine(ImageInputEngine& input, ImageGenerationManager& engine);

}  // namespace zorb::imagegen
