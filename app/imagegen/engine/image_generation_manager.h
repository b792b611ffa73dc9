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
// The rest lives in pieces of their own, reached through the manager: the
// channels between the image screens (`signals`), the video, sound and edit
// turns over chat conversations (`turns`) and the share entry with its
// loaders and merges (`sharing`).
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
#include <utility>
#include <vector>

#include "api/backend/zorb_backend_protocol.h"
#include "app/chat/chat_screen_state.h"
#include "app/chat/image_generation_hooks.h"
#include "app/imagegen/engine/feed_screen_parts.h"
#include "app/imagegen/engine/image_generation_dependencies.h"
#include "app/imagegen/engine/lumora_feed_prompts.h"
#include "app/imagegen/engine/lumora_feedback_counters.h"
#include "app/imagegen/engine/lumora_generation_turns.h"
#include "app/imagegen/engine/lumora_image_cache.h"
#include "app/imagegen/engine/lumora_image_loader.h"
#include "app/imagegen/engine/lumora_image_placement.h"
#include "app/imagegen/engine/lumora_media_downloads.h"
#include "app/imagegen/engine/lumora_media_posts.h"
#include "app/imagegen/engine/lumora_media_sharing.h"
#include "app/imagegen/engine/lumora_microphone.h"
#include "app/imagegen/engine/lumora_screen_signals.h"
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

  using Dependencies = ImageGenerationDependencies;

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
  static std::optional<LumoraImage> sharedItem(const MediaPost& post);

  // The media folder's share entry, loaders and merges.
  LumoraMediaSharing& sharing() { return *sharing_; }
  // The video, sound and edit turns over chat conversations.
  LumoraGenerationTurns& turns() { return *turns_; }
  // The channels between the image screens.
  LumoraScreenSignals& signals() { return signals_; }
  // The previews shown before the feed loads: the cached ones at start;
  // every later list (an empty one too) is saved back to the cache.
  runtime::CurrentValueSubject<std::optional<std::vector<FeedPreviewURL>>>& initialFeedPreviewURLs() {
    return initialFeedPreviewURLs_;
  }
  // The image-edit turns by asset id and their change channel, shared with the store.
  std::map<std::string, LumoraImageEditConversation>& imageAssetIDToImageEditConversation() {
    return hooks_->imageAssetIDToImageEditConversation;
  }
  runtime::PassthroughSubject<std::string>& imageAssetIDToImageEditConversationChangedFor() {
    return hooks_->imageAssetIDToImageEditConversationChangedFor;
  }

  // Expires when the manager is destroyed: work that may start after the
  // app is torn down checks it before it touches the manager.
  std::weak_ptr<void> lifetime() const { return self_; }

 private:
  void handleOutputEvent(const LumoraOutputEvent& event);
  void receiveVideo(const LumoraOutputEvent::ReceiveVideo& event);
  void record(std::string name, std::map<std::string, std::optional<std::string>> properties = {});
  void fillHooks();
  void followChatSavedPosts();
  static runtime::Task<void> loadFeedPreviews(std::weak_ptr<ImageGenerationManager*> weak,
                                              std::shared_ptr<FeedPreviewStore> cache);

  runtime::MainLoop& loop_;
  Dependencies deps_;
  LumoraScreenSignals signals_;
  runtime::CurrentValueSubject<std::optional<std::vector<FeedPreviewURL>>> initialFeedPreviewURLs_{std::nullopt};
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
  std::shared_ptr<chat::ImageGenerationHooks> hooks_ = std::make_shared<chat::ImageGenerationHooks>();
  std::unique_ptr<LumoraMediaSharing> sharing_;
  std::unique_ptr<LumoraGenerationTurns> turns_;
  std::shared_ptr<chat::SavedPostsHolder> chatSavedPosts_ = std::make_shared<chat::SavedPostsHolder>();
  bool syncingSavedPosts_ = false;
  std::vector<runtime::Cancellable> subscriptions_;
  std::shared_ptr<ImageGenerationManager*> self_;
};

}  // namespace zorb::imagegen
