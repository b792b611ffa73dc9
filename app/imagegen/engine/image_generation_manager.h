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
#include <utility>
#include <vector>

#include "api/backend/zorb_backend_protocol.h"
#include "app/imagegen/engine/lumora_feed_prompts.h"
#include "app/imagegen/engine/lumora_feedback_counters.h"
#include "app/imagegen/engine/lumora_image_cache.h"
#include "app/imagegen/engine/lumora_image_loader.h"
#include "app/imagegen/engine/lumora_image_placement.h"
#include "app/imagegen/engine/lumora_media_downloads.h"
#include "app/imagegen/engine/lumora_media_posts.h"
#include "app/imagegen/engine/lumora_speech_recognizer.h"
#include "platform/foundation/user_defaults.h"
#include "platform/http/url_session.h"
#include "platform/runtime/async_stream.h"

namespace zorb::imagegen {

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
  const std::optional<std::filesystem::path>& videoCacheURL() const { return videoCacheURL_; }
  const std::map<std::string, std::string>& imageReferenceToRemoteVideo() const { return imageReferenceToRemoteVideo_; }

  // Opens the feed websocket (the feed screen calls it).
  void connectWebsocket();
  LumoraPrompt sendTextPrompt(const std::string& text, const std::string& requestID) {
    return prompts_->sendTextPrompt(text, requestID);
  }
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

  runtime::PassthroughSubject<std::monostate> reloadData;
  runtime::PassthroughSubject<LumoraImage> sharedMediaPost;
  // Toasts over the image screens; none hides the current one.
  runtime::PassthroughSubject<std::optional<LumoraToastMessage>> showErrorMessage;
  runtime::PassthroughSubject<std::pair<ui::Image, std::string>> uploadImageRequested;
  runtime::CurrentValueSubject<std::optional<LumoraImage>> currentLightboxDisplayedImage{std::nullopt};
  runtime::PassthroughSubject<std::monostate> clearAll;
  runtime::PassthroughSubject<std::monostate> removeUtterance;
  // (local file URL, remote URL, image reference, job id)
  runtime::PassthroughSubject<std::tuple<std::string, std::optional<std::string>, std::string, std::string>> updateVideo;
  // (percentage, image reference, job id)
  runtime::PassthroughSubject<std::tuple<double, std::string, std::string>> updateVideoProgress;

 private:
  void handleOutputEvent(const LumoraOutputEvent& event);
  void receiveVideo(const LumoraOutputEvent::ReceiveVideo& event);
  void record(std::string name, std::map<std::string, std::optional<std::string>> properties = {});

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
  std::map<std::string, std::string> imageReferenceToRemoteVideo_;
  std::vector<runtime::Cancellable> subscriptions_;
  std::shared_ptr<ImageGenerationManager*> self_;
};

}  // namespace zorb::imagegen
