// ImageGenerationManager: the one engine object of image generation. It owns
// the image-feed websocket client, the feed's prompts and rows, picture
// placement, the picture cache and loader, the video and sound-track
// downloads, the saved media posts and the generation counters, and wires
// them together: every feed event goes to the prompts' handler, pictures to
// the placement, received videos into the video cache and the saved posts.
//
// It connects only when asked (`connectWebsocket`, by the feed screen);
// `reset` clears the screens and the service's session, `reload` (the
// `reloadData` signal) empties the feed state, answers every caller still
// waiting for a download with nothing and reloads the saved posts of a
// signed-in account. Media files live under the app home: the "VideoCache"
// folder under its caches and "LumoraMedia" under its scratch folder, both
// bounded in bytes.
//
// Threading: main loop only; subjects send there. Ownership: the app's main
// view model owns one; a shared conversation's screen builds another.
//
//   ImageGenerationManager manager(loop, dependencies);
//   manager.connectWebsocket();
//   manager.sendTextPrompt("a lighthouse at dusk", requestID);
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <set>
#include <utility>
#include <variant>
#include <vector>

#include "api/backend/zorb_backend_protocol.h"
#include "app/chat/chat_screen_state.h"
#include "app/chat/image_generation_hooks.h"
#include "app/imagegen/engine/feed_screen_parts.h"
#include "app/imagegen/engine/lumora_feed_prompts.h"
#include "app/imagegen/engine/lumora_feedback_counters.h"
#include "app/imagegen/engine/lumora_image_cache.h"
#include "app/imagegen/engine/lumora_image_loader.h"
#include "app/imagegen/engine/lumora_image_placement.h"
#include "app/imagegen/engine/lumora_media_downloads.h"
#include "app/imagegen/engine/lumora_media_posts.h"
#include "app/imagegen/engine/lumora_microphone.h"
#include "app/imagegen/engine/lumora_speech_recognizer.h"
#include "app/models/conversation.h"
#include "platform/foundation/json_fwd.h"
#include "platform/runtime/task_handle.h"
#include "platform/foundation/user_defaults.h"
#include "platform/http/url_session.h"
#include "platform/ui/core/rect.h"
#include "platform/runtime/async_stream.h"

namespace zorb::runtime {
class ThreadPool;
}

namespace zorb::chat {
class ConversationsManager;
}  // namespace zorb::chat

namespace zorb::imagegen {

// What the share entry opens: a file on the device (a picture as PNG, or a
// video, merged with sound when asked) with the item it came from. The
// feature's share sheet (above the engine) builds its own media value from it.
struct MediaShareRequest {
  bool isVideo = false;
  std::string fileURL;
  std::optional<ui::Image> picture;      // stills
  std::optional<std::string> postID;     // stills: the saved post; videos: the video id
  std::optional<std::string> mediaURL;   // the item's image or video URL
  std::string prompt;
  std::optional<ui::Image> shownImage;
  LumoraImage item;
  bool moreOnSeparateLine = false;       // "ios_lumora_sharing_more_on_separate_line"
};

class ImageGenerationManager {
 public:
  // How long a chat's picture request waits for the feed to connect.
  static constexpr std::chrono::seconds kImageURLStreamConnectWait{30};
  static constexpr std::chrono::seconds kImageURLStreamDuration{5};
  static constexpr std::size_t kImageURLStreamMaxURLs = 3;

  struct Dependencies {
    websocket::WebSocketFactory sockets;
    http::UrlSession* session = nullptr;
    foundation::UserDefaults* settings = nullptr;
    // The image-feed websocket URL of the server environment.
    std::function<std::string()> feedURL;
    // The session's credential headers; empty without credentials.
    std::function<MediaRequestOrigins::Headers()> credentialHeaders;
    // Origins that may receive those headers on downloads.
    std::vector<std::string> assetOrigins;
    std::function<bool()> isSignedIn;
    std::function<std::shared_ptr<backend::ZorbBackendProtocol>()> backend;
    std::function<FeedUserSettings()> userSettings;
    std::function<FeedbackPopupParameters()> popupParameters;
    std::function<void()> presentFeedbackPopup;
    std::function<void(const FeedAnalyticsEvent&)> recordEvent;
    // "image_feed_ttft": to the feature-flag service and telemetry only.
    std::function<void(double seconds)> recordTimeToFirstPicture;
    // Clears the session's pending notification-permission prompt request.
    std::function<void()> withdrawNotificationsRequest;
    // The app home; media folders are made below it.
    std::filesystem::path home;
    FeedLog log = FeedLog::app();
    // The feed's preview cache and recent-photos strip (the feed screen's).
    std::shared_ptr<FeedPreviewStore> previewCache;
    std::shared_ptr<CameraRollStrip> cameraRoll;
    // Feature gates, read at every use; off when empty.
    std::function<bool(std::string_view gate)> isGateOn;
    // Empties the chat's lists of generated picture URLs (each reply keeps
    // its entry) and announces every reply whose list was emptied.
    std::function<void()> clearChatImageURLs;
    // Sharing: whether an app handles a URL scheme, the platform's share
    // sheet (file URLs) and the feature's own; nothing opens when empty.
    std::function<bool(const std::string& url)> canOpenURL;
    std::function<void(std::vector<std::string> items)> presentSystemShareSheet;
    std::function<void(const MediaShareRequest&)> presentMediaShareSheet;
    // Spoken prompts: the audio session, the microphone permission, the
    // permission sheet and the capture engine's maker (none: no capture).
    audio::AudioSession* audioSession = nullptr;
    std::function<bool()> micPermissionGranted;
    std::function<void()> presentPermissionSheet;
    std::function<std::unique_ptr<audio::AudioEngine>()> makeAudioEngine;
    // The end card shipped with the app ("ZorbEndCard.mp4").
    std::filesystem::path endCard;
    // Where merging runs; on the main loop when none.
    runtime::ThreadPool* workers = nullptr;
    // The app's conversation store, through which video, sound and edit
    // turns run; none while the app's main view model does not exist (the
    // turns are then not sent).
    std::function<std::shared_ptr<chat::ConversationsManager>()> conversations;
    // The chat view model's reconnection to a reply still being written
    // (`ChatViewModel::reconnect`); none while there is no chat view model.
    std::function<runtime::Task<Result<void>>(std::string conversationLocalID, std::string conversationID)>
        reconnectConversation;
    // How long creating a video's conversation may take.
    std::chrono::milliseconds conversationCreationTimeout{10000};
  };

  ImageGenerationManager(runtime::MainLoop& loop, Dependencies dependencies);
  ~ImageGenerationManager();

  ImageGenerationManager(const ImageGenerationManager&) = delete;
  ImageGenerationManager& operator=(const ImageGenerationManager&) = delete;

  // The parts, for the screens and the tests.
  LumoraSpeechRecognizer& speechRecognizer() { return *client_; }
  LumoraFeedPrompts& feed() { return *prompts_; }
  LumoraImagePlacement& placement() { return *placement_; }
  LumoraImageCache& urlToImage() { return cache_; }
  LumoraImageLoader& images() { return *loader_; }
  LumoraMediaDownloads& media() { return *downloads_; }
  LumoraMediaPosts& posts() { return *posts_; }
  LumoraFeedbackCounters& counters() { return *counters_; }
  LumoraMicrophone& microphone() { return *microphone_; }
  const std::optional<std::filesystem::path>& videoCacheURL() const { return videoCacheURL_; }
  const std::map<std::string, std::string>& imageReferenceToRemoteVideo() const {
    return hooks_->imageReferenceToRemoteVideo;
  }

  // Opens the feed websocket (the feed screen calls it).
  void connectWebsocket();
  // What the conversation store reaches of this engine; its maps are the
  // engine's own (the engine reads and writes them there).
  const std::shared_ptr<chat::ImageGenerationHooks>& hooks() const { return hooks_; }
  // The saved posts as the chat view model edits them; kept in step with
  // `posts()` both ways.
  const std::shared_ptr<chat::SavedPostsHolder>& chatSavedPosts() const { return chatSavedPosts_; }
  LumoraPrompt sendTextPrompt(const std::string& text, const std::string& requestID) {
    return prompts_->sendTextPrompt(text, requestID);
  }
  // The microphone of spoken prompts (the hold-to-speak button).
  void micOn() { microphone_->micOn(); }
  void micOff() { microphone_->micOff(); }
  void stopAudioEngine() { microphone_->stopAudioEngine(); }
  // Clears the screens and the service's session; the tables stay.
  void reset();
  // The reload handler of `reloadData`.
  void reload();
  // The finished picture URLs of a chat's picture request: at most three,
  // ending at the fourth, five seconds after sending, or when the feed does
  // not connect within kImageURLStreamConnectWait.
  runtime::AsyncStream<std::string> streamImageURLs(const std::string& prompt, const std::string& requestID);

  // Opens a media-post link's post in the viewer (`sharedMediaPost`), with
  // a loading toast that a failure replaces and success hides.
  runtime::Task<void> openSharedMediaPost(std::string postID);
  // A picture handed to the app, for the feed to upload; undecodable data
  // is dropped.
  void requestUpload(const std::string& pictureData, const std::string& text);
  // The item a shared post opens as; none when it has no usable URL.
  static std::optional<LumoraImage> sharedItem(const zorb_api::MediaPost& post);

  // Awaitable forms of the loaders: the local video file URL (none without
  // a video URL or when it cannot be had), the picture, the sound tracks'
  // local files (empty when none could be had).
  runtime::Task<std::optional<std::string>> loadVideoAsync(LumoraImage image);
  runtime::Task<std::optional<ui::Image>> loadImageAsync(LumoraImage image);
  runtime::Task<std::vector<std::string>> loadAudiosAsync(LumoraImage image);

  // Shares an item's video (with `audioTrackURL` and `speechAudioURL` mixed
  // in when `includeAudio`) or its picture as a PNG file, through the
  // feature's share sheet when a social app is installed and the media's
  // gate is on, else the platform's. Anything that cannot be had ends the
  // share silently.
  runtime::Task<void> shareMedia(LumoraImage image, bool isVideo, bool includeAudio,
                                 std::optional<std::string> audioTrackURL, std::optional<std::string> speechAudioURL,
                                 std::optional<ui::Image> shownImage);
  // The video with the sound tracks mixed in (with none, its own sound
  // kept; a track without sound skipped), as a new file in the media
  // folder; each combination is built once per run. None when it fails.
  runtime::Task<std::optional<std::string>> mergedVideo(std::string videoURL, std::vector<std::string> audioURLs);
  const std::map<std::string, std::string>& compositeVideoKeyToVideoURL() const { return compositeVideoKeyToVideoURL_; }

  // Why a video could not be stitched; `description()` is the user's text.
  struct VideoMergeError {
    enum class Kind { assetLoadFailed, exportFailed, assetTrackNotFound };
    Kind kind = Kind::exportFailed;
    std::string detail;
    std::string description() const;
  };
  // The video followed by the end card, fitted into the video's frame, as a
  // new MPEG-4 file in the media folder (its file URL).
  runtime::Task<std::variant<std::string, VideoMergeError>> appendEndCard(std::string videoURL);

  // ---- Video, sound and edit turns (over chat conversations) ----

  // What one video generation carries from start to its turn.
  struct VideoTurnArguments {
    std::string imageURL;
    std::string prompt;
    std::optional<std::string> mediaPostID;
    std::optional<std::string> attachmentImageURL;
    std::optional<std::string> uploadedAssetID;
    std::optional<std::string> mode;
    std::string source;
    std::optional<std::string> speechText;
    bool isRetry = false;
  };
  // Stops a running generation of the same picture, republishes the item
  // with its progress at 0 and starts the generation in a temporary
  // conversation; progress and the video arrive through the store.
  void makeVideo(const LumoraImage& image, const std::string& prompt, std::optional<std::string> mode,
                 std::string source, std::optional<std::string> speechText = std::nullopt);
  // Asks for more sound tracks of the item's video; once per video at a time.
  void generateAudio(const LumoraImage& image);
  // One instruction editing an uploaded picture, continuing its edit
  // conversation when the last reply can be answered.
  void editUploadedImage(std::string assetID, std::string prompt);
  // Saves (likes) and unsaves an item as a media post.
  void saveImage(const LumoraImage& image, bool isVideo) { posts_->saveImage(image, isVideo); }
  void unsaveImage(const LumoraImage& image) { posts_->unsaveImage(image); }
  // Resumes the streams of every video generation still recorded (after the
  // app comes back or starts again).
  void reconnectPendingVideoRequests();
  // The toast's retry action of a failed conversation creation.
  void retryVideoMessage(VideoTurnArguments arguments);

  // The user's text of a failed video turn, from the error's description.
  static std::string videoGenerationErrorText(const std::string& description);
  // {"modelConfigOverride": {"modelMap": ...}} with the source and speech
  // text; none when both are absent.
  static std::optional<foundation::Json> makeVideoGenerationMetadata(const std::optional<std::string>& source,
                                                                     const std::optional<std::string>& speechText);
  // The turn's text: the attached image URL (or nothing), a space, the
  // prompt and the mode ("normal" without one).
  static std::string videoTurnText(const VideoTurnArguments& arguments);

  // Image URL to the server conversation generating its video; kept in the
  // settings across launches.
  std::map<std::string, std::string> imageURLToVideoGenConversationID() const;
  const std::set<std::string>& currentAudioLoadingVideoIDs() const { return currentAudioLoadingVideoIDs_; }
  const std::map<std::string, std::pair<std::string, std::string>>& imageAssetIDToEditImageConversationID() const {
    return imageAssetIDToEditImageConversationID_;
  }
  // Image URL to the seconds the last successful generation took.
  runtime::CurrentValueSubject<std::map<std::string, double>> imageURLToVideoGenDuration{
      std::map<std::string, double>{}};
  // (image URL, error description) of a failed video generation.
  runtime::PassthroughSubject<std::pair<std::string, std::string>> videoGenerationError;
  runtime::PassthroughSubject<std::string> imageAssetIDToImageEditConversationShouldScrollToBottom;

  runtime::PassthroughSubject<std::monostate> reloadData;
  runtime::PassthroughSubject<LumoraImage> sharedMediaPost;
  // Toasts over the image screens; none hides the current one.
  runtime::PassthroughSubject<std::optional<LumoraToastMessage>> showErrorMessage;
  runtime::PassthroughSubject<std::pair<ui::Image, std::string>> uploadImageRequested;
  runtime::CurrentValueSubject<std::optional<LumoraImage>> currentLightboxDisplayedImage{std::nullopt};
  runtime::PassthroughSubject<std::monostate> clearAll;
  runtime::PassthroughSubject<std::monostate> removeUtterance;

  // Signals between the image screens: an engine operation or a screen
  // sends, other screens listen; none of them is engine state.
  runtime::PassthroughSubject<std::monostate> activateTranscriptionStartedLock;
  runtime::PassthroughSubject<std::monostate> forceStartSpeaking;
  runtime::PassthroughSubject<std::monostate> forceStopSpeaking;
  runtime::PassthroughSubject<std::string> deleteRequestIDSection;
  runtime::PassthroughSubject<bool> setInputFocused;
  runtime::PassthroughSubject<LumoraPrompt> setInputText;
  runtime::PassthroughSubject<LumoraPrompt> setInputTextEditMode;
  runtime::PassthroughSubject<std::monostate> showGallery;
  runtime::PassthroughSubject<std::monostate> dismissToFeed;
  runtime::PassthroughSubject<std::monostate> removeEditMode;
  runtime::PassthroughSubject<std::monostate> showUploadImageGallery;
  runtime::PassthroughSubject<std::monostate> showCamera;
  runtime::PassthroughSubject<bool> showUploadImageButton;
  runtime::PassthroughSubject<bool> inputHasFocusChanged;
  runtime::CurrentValueSubject<bool> isPresentingCameraPopover{false};
  runtime::PassthroughSubject<ui::Rect> cameraPopoverButtonFrame;
  runtime::PassthroughSubject<bool> showInputView;
  runtime::PassthroughSubject<std::string> scrollToRequestID;
  runtime::CurrentValueSubject<bool> cameraRollViewInView{true};
  // (image URL, liked)
  runtime::PassthroughSubject<std::pair<std::string, bool>> setLightboxLiked;
  // (prompt, item, whether the item is shown) for the input bar; none hides.
  runtime::PassthroughSubject<std::optional<std::tuple<LumoraPrompt, LumoraImage, bool>>> showVideoPrompt;
  runtime::PassthroughSubject<std::monostate> forceStopEditing;
  runtime::CurrentValueSubject<bool> isEditingPrompt{false};
  // A tile's make-video button was tapped (this run only).
  runtime::CurrentValueSubject<bool> hasCreatedAVideo{false};
  // A video stream's failure text from the chat's stream handler (the viewer listens).
  runtime::PassthroughSubject<std::string> videoGenerationStreamingError;
  // The image-edit turns by asset id and their change channel, shared with the store.
  std::map<std::string, LumoraImageEditConversation>& imageAssetIDToImageEditConversation() {
    return hooks_->imageAssetIDToImageEditConversation;
  }
  runtime::PassthroughSubject<std::string>& imageAssetIDToImageEditConversationChangedFor() {
    return hooks_->imageAssetIDToImageEditConversationChangedFor;
  }
  // (local file URL, remote URL, image reference, job id)
  runtime::PassthroughSubject<std::tuple<std::string, std::optional<std::string>, std::string, std::string>> updateVideo;
  // (percentage, image reference, job id)
  runtime::PassthroughSubject<std::tuple<double, std::string, std::string>> updateVideoProgress;
  // The previews shown before the feed loads: the cached ones at start;
  // every later list (an empty one too) is saved back to the cache.
  runtime::CurrentValueSubject<std::optional<std::vector<FeedPreviewURL>>> initialFeedPreviewURLs{std::nullopt};

  // Expires when the manager is destroyed: work that may start after the
  // app is torn down checks it before it touches the manager.
  std::weak_ptr<void> lifetime() const { return self_; }

 private:
  struct TurnRequest;
  static runtime::Task<void> sendVideoMessage(std::weak_ptr<ImageGenerationManager*> weak, VideoTurnArguments arguments);
  static runtime::Task<Result<void>> runVideoTurn(std::weak_ptr<ImageGenerationManager*> weak,
                                                  VideoTurnArguments arguments, models::Conversation conversation);
  static runtime::Task<Result<void>> sendGenerationTurn(std::weak_ptr<ImageGenerationManager*> weak,
                                                        TurnRequest request);
  static runtime::Task<void> audioTurn(std::weak_ptr<ImageGenerationManager*> weak, std::string videoID);
  static runtime::Task<void> editTurn(std::weak_ptr<ImageGenerationManager*> weak, std::string assetID,
                                      std::string prompt);
  static runtime::Task<Result<std::string>> createConversationWithTimeout(std::weak_ptr<ImageGenerationManager*> weak);
  static runtime::Task<void> reconnectVideo(std::weak_ptr<ImageGenerationManager*> weak, std::string imageURL,
                                            std::string conversationID);
  std::pair<std::string, std::string> findOrCreateEditConversation(const std::string& assetID);
  void setVideoGenConversationID(const std::string& imageURL, std::optional<std::string> conversationID);
  void announceVideoProgress(const std::string& imageURL, const std::optional<std::string>& postID, double progress);
  void handleOutputEvent(const LumoraOutputEvent& event);
  void receiveVideo(const LumoraOutputEvent::ReceiveVideo& event);
  void record(std::string name, std::map<std::string, std::optional<std::string>> properties = {});
  void fillHooks();
  void followChatSavedPosts();
  static runtime::Task<void> loadFeedPreviews(std::weak_ptr<ImageGenerationManager*> weak,
                                              std::shared_ptr<FeedPreviewStore> cache);

  runtime::MainLoop& loop_;
  Dependencies deps_;
  std::optional<std::filesystem::path> videoCacheURL_;
  std::filesystem::path mediaFolder_;
  LumoraImageCache cache_;
  std::unique_ptr<LumoraSpeechRecognizer> client_;
  std::unique_ptr<LumoraFeedPrompts> prompts_;
  std::unique_ptr<LumoraFeedbackCounters> counters_;
  std::unique_ptr<LumoraImagePlacement> placement_;
  std::unique_ptr<LumoraImageLoader> loader_;
  std::unique_ptr<LumoraMediaDownloads> downloads_;
  std::unique_ptr<LumoraMediaPosts> posts_;
  std::unique_ptr<LumoraMicrophone> microphone_;
  std::map<std::string, std::string> compositeVideoKeyToVideoURL_;
  std::set<std::string> currentAudioLoadingVideoIDs_;
  std::map<std::string, std::pair<std::string, std::string>> imageAssetIDToEditImageConversationID_;
  std::map<std::string, std::shared_ptr<runtime::TaskHandle<void>>> imageURLToVideoTaskID_;
  std::shared_ptr<chat::ImageGenerationHooks> hooks_ = std::make_shared<chat::ImageGenerationHooks>();
  std::shared_ptr<chat::SavedPostsHolder> chatSavedPosts_ = std::make_shared<chat::SavedPostsHolder>();
  bool syncingSavedPosts_ = false;
  std::vector<runtime::Cancellable> subscriptions_;
  std::shared_ptr<ImageGenerationManager*> self_;
};

}  // namespace zorb::imagegen
