#include "app/imagegen/engine/image_generation_manager.h"

#include <algorithm>
#include <fstream>
#include <span>
#include <system_error>

#include "api/backend/backend_error.h"
#include "platform/foundation/url.h"
#include "platform/foundation/uuid.h"
#include "platform/image/bounded_image_decoder.h"
#include "platform/runtime/completion.h"
#include "platform/runtime/task_handle.h"

namespace zorb::imagegen {

namespace fs = std::filesystem;
using Event = LumoraOutputEvent;

namespace {

std::optional<fs::path> makeVideoCacheFolder(const fs::path& home, const FeedLog& log) {
  if (home.empty()) return std::nullopt;
  // Under the caches: rebuildable, so it stays out of backups.
  const fs::path folder = home / "Caches" / "VideoCache";
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) {
    log.print("Error creating cache directory: " + ec.message());
    return std::nullopt;
  }
  return folder;
}

}  // namespace

ImageGenerationManager::ImageGenerationManager(runtime::MainLoop& loop, Dependencies dependencies)
    : loop_(loop), deps_(std::move(dependencies)), self_(std::make_shared<ImageGenerationManager*>(this)) {
  if (!deps_.popupParameters) deps_.popupParameters = [] { return FeedbackPopupParameters{}; };
  if (!deps_.presentFeedbackPopup) deps_.presentFeedbackPopup = [] {};
  videoCacheURL_ = makeVideoCacheFolder(deps_.home, deps_.log);
  mediaFolder_ = (deps_.home.empty() ? fs::temp_directory_path() : deps_.home / "tmp") / "LumoraMedia";

  client_ = std::make_unique<LumoraSpeechRecognizer>(
      loop_, deps_.sockets,
      LumoraSpeechRecognizer::Environment{
          .feedURL = deps_.feedURL,
          .credentialHeaders = deps_.credentialHeaders,
          .recordEvent = [record = deps_.recordEvent](std::string_view name) {
            if (record) record(FeedAnalyticsEvent{std::string(name), {}});
          },
          .log = deps_.log});
  prompts_ = std::make_unique<LumoraFeedPrompts>(
      loop_, *client_,
      LumoraFeedPrompts::Services{.userSettings = deps_.userSettings, .recordEvent = deps_.recordEvent, .log = deps_.log});
  counters_ = std::make_unique<LumoraFeedbackCounters>(loop_, *deps_.settings, deps_.popupParameters,
                                                       deps_.presentFeedbackPopup);
  placement_ = std::make_unique<LumoraImagePlacement>(
      loop_, *prompts_, cache_,
      LumoraImagePlacement::Services{.recordEvent = deps_.recordEvent,
                                     .recordTimeToFirstPicture = deps_.recordTimeToFirstPicture,
                                     .countNewPicture = [this] { counters_->addImagesGenerated(1); },
                                     .log = deps_.log});
  const MediaRequestOrigins origins(deps_.assetOrigins);
  loader_ = std::make_unique<LumoraImageLoader>(loop_, cache_, *deps_.session,
                                                LumoraImageLoader::Services{.credentialHeaders = deps_.credentialHeaders,
                                                                            .origins = origins,
                                                                            .recordEvent = deps_.recordEvent,
                                                                            .log = deps_.log});
  downloads_ = std::make_unique<LumoraMediaDownloads>(
      loop_, *deps_.session,
      LumoraMediaDownloads::Services{.credentialHeaders = deps_.credentialHeaders,
                                     .origins = origins,
                                     .videoCacheFolder = videoCacheURL_,
                                     .mediaFolder = mediaFolder_,
                                     .log = deps_.log});
  posts_ = std::make_unique<LumoraMediaPosts>(loop_, LumoraMediaPosts::Services{.backend = deps_.backend,
                                                                               .isSignedIn = deps_.isSignedIn,
                                                                               .videoCacheFolder = videoCacheURL_,
                                                                               .recordEvent = deps_.recordEvent,
                                                                               .log = deps_.log});

  LumoraSpeechRecognizer* client = client_.get();
  sharing_ = std::make_unique<LumoraMediaSharing>(loop_, deps_, mediaFolder_, *loader_, *downloads_);
  turns_ = std::make_unique<LumoraGenerationTurns>(loop_, deps_,
                                                   LumoraGenerationTurns::Parts{.posts = posts_.get(),
                                                                                .placement = placement_.get(),
                                                                                .downloads = downloads_.get(),
                                                                                .hooks = hooks_,
                                                                                .signals = &signals_});
  microphone_ = std::make_unique<LumoraMicrophone>(
      loop_, LumoraMicrophone::Services{.session = deps_.audioSession,
                                        .micPermissionGranted = deps_.micPermissionGranted,
                                        .presentPermissionSheet = deps_.presentPermissionSheet,
                                        .makeEngine = deps_.makeAudioEngine,
                                        .sendFrame = [client](std::string bytes) { client->sendAudio(std::move(bytes)); },
                                        .log = deps_.log});

  // The prompts subscribed first, so their bookkeeping of an event comes
  // before the placement and video handling here.
  std::weak_ptr<ImageGenerationManager*> weak = self_;
  subscriptions_.push_back(client_->output.sink([weak](const Event& event) {
    if (auto self = weak.lock()) (*self)->handleOutputEvent(event);
  }));
  subscriptions_.push_back(placement_->urlToImageChanged.sink([weak](std::monostate) {
    if (auto self = weak.lock()) (*self)->loader_->urlToImageChanged.send(std::monostate{});
  }));
  subscriptions_.push_back(prompts_->showErrorMessage.sink([weak](const LumoraToastMessage& toast) {
    if (auto self = weak.lock()) (*self)->signals_.showErrorMessage().send(toast);
  }));
  subscriptions_.push_back(signals_.reloadData().sink([weak](std::monostate) {
    if (auto self = weak.lock()) (*self)->reload();
  }));
  counters_->writeBackThrottled();
  fillHooks();
  followChatSavedPosts();
  if (deps_.previewCache) runtime::spawnDetached(loop_, loadFeedPreviews(weak, deps_.previewCache));
}

void ImageGenerationManager::fillHooks() {
  std::weak_ptr<ImageGenerationManager*> weak = self_;
  hooks_->incrementVideosGenerated = [weak] {
    if (auto self = weak.lock()) (*self)->counters_->incrementVideosGenerated();
  };
  hooks_->startConnectionIfNotConnected = [weak] {
    if (auto self = weak.lock()) (*self)->connectWebsocket();
  };
  hooks_->chatImageRequest = [weak](const std::string& prompt, const std::string& requestID) {
    if (auto self = weak.lock()) return (*self)->streamImageURLs(prompt, requestID);
    auto [stream, continuation] = runtime::AsyncStream<std::string>::make();
    continuation.finish();
    return std::move(stream);
  };
  subscriptions_.push_back(hooks_->videoGenerationStreamingError.sink([weak](const std::string& text) {
    if (auto self = weak.lock()) (*self)->signals_.videoGenerationStreamingError().send(text);
  }));
  // The store's toasts go to the same toast view as the engine's own.
  subscriptions_.push_back(hooks_->showErrorMessage.sink([weak](const std::optional<LumoraToastMessage>& toast) {
    if (auto self = weak.lock()) (*self)->signals_.showErrorMessage().send(toast);
  }));
}

void ImageGenerationManager::followChatSavedPosts() {
  std::weak_ptr<ImageGenerationManager*> weak = self_;
  // Each side adopts the other's list; the flag stops the echo.
  subscriptions_.push_back(posts_->savedPostsUpdated.sink([weak](const std::vector<LumoraPost>& posts) {
    auto self = weak.lock();
    if (!self || (*self)->syncingSavedPosts_) return;
    ImageGenerationManager& me = **self;
    me.syncingSavedPosts_ = true;
    me.chatSavedPosts_->savedPosts = posts;
    me.chatSavedPosts_->savedPostsUpdated.send(posts);
    me.syncingSavedPosts_ = false;
  }));
  subscriptions_.push_back(chatSavedPosts_->savedPostsUpdated.sink([weak](const std::vector<LumoraPost>& posts) {
    auto self = weak.lock();
    if (!self || (*self)->syncingSavedPosts_) return;
    ImageGenerationManager& me = **self;
    me.syncingSavedPosts_ = true;
    me.posts_->mutableSavedPosts() = posts;
    me.posts_->savedPostsUpdated.send(posts);
    me.syncingSavedPosts_ = false;
  }));
}

runtime::Task<void> ImageGenerationManager::loadFeedPreviews(std::weak_ptr<ImageGenerationManager*> weak,
                                                             std::shared_ptr<FeedPreviewStore> cache) {
  std::vector<FeedPreviewURL> loaded = co_await cache->load();
  auto self = weak.lock();
  if (!self) co_return;
  ImageGenerationManager& me = **self;
  // A list a screen set meanwhile wins over the cached one.
  if (const auto& current = me.initialFeedPreviewURLs_.value(); !current || current->empty()) {
    me.initialFeedPreviewURLs_.send(std::move(loaded));
  }
  std::weak_ptr<FeedPreviewStore> weakCache = cache;
  runtime::MainLoop* loop = &me.loop_;
  me.subscriptions_.push_back(
      me.initialFeedPreviewURLs_.sink([loop, weakCache](const std::optional<std::vector<FeedPreviewURL>>& previews) {
        auto cache = weakCache.lock();
        if (!previews || !cache) return;
        runtime::spawnDetached(*loop, cache->save(*previews));
      }));
}

ImageGenerationManager::~ImageGenerationManager() {
  self_.reset();
  subscriptions_.clear();
  // The microphone's frames go through the client: it goes first.
  microphone_.reset();
}

void ImageGenerationManager::record(std::string name, std::map<std::string, std::optional<std::string>> properties) {
  if (deps_.recordEvent) deps_.recordEvent(FeedAnalyticsEvent{std::move(name), std::move(properties)});
}

void ImageGenerationManager::connectWebsocket() {
  loop_.assertCurrent();
  deps_.log.print("image_feed_websocket_connect_start");
  record("image_feed_websocket_connect_start");
  // A second connect would drop a live or opening socket: only connect
  // when there is neither.
  const auto state = prompts_->isConnected.value();
  if (client_->isConnected() || state == ImageGenerationConnectionState::connected ||
      state == ImageGenerationConnectionState::connecting) {
    return;
  }
  client_->connect();
}

void ImageGenerationManager::handleOutputEvent(const Event& event) {
  if (const auto* image = event.get<Event::Image>()) {
    placement_->receiveImage(image->info);
  } else if (const auto* video = event.get<Event::ReceiveVideo>()) {
    receiveVideo(*video);
  } else if (const auto* progress = event.get<Event::UpdateVideoProgress>()) {
    for (auto& entry : posts_->mutableSavedPosts()) {
      if (entry.image.imageURL == progress->imageReference) entry.image.videoProgress = progress->percentage;
    }
    signals_.updateVideoProgress().send({progress->percentage, progress->imageReference, progress->jobId});
  }
}

void ImageGenerationManager::receiveVideo(const Event::ReceiveVideo& event) {
  const fs::path file = mediaFolder_ / (foundation::Uuid::random().uuidString() + ".mp4");
  std::error_code ec;
  fs::create_directories(mediaFolder_, ec);
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (out) out.write(event.data.data(), static_cast<std::streamsize>(event.data.size()));
    if (!out) {
      deps_.log.print("MP4: Error writing file: cannot write " + file.string());
      fs::remove(file, ec);
      return;
    }
  }
  LumoraMediaDownloads::trimFolder(mediaFolder_, LumoraMediaDownloads::kDefaultMediaFolderBytes, file);
  const std::string fileURL = LumoraMediaDownloads::fileURLString(file);
  downloads_->videoReferenceToLocalVideo()[event.imageReference] = fileURL;
  if (event.videoURL) {
    hooks_->imageReferenceToRemoteVideo[event.imageReference] = *event.videoURL;
    record("image_feed_video_generated", {{"image_url", event.imageReference},
                                          {"video_url", event.videoURL},
                                          {"mode", event.mode},
                                          {"model_name", event.modelName}});
  }
  for (auto& entry : posts_->mutableSavedPosts()) {
    if (entry.image.imageURL != event.imageReference) continue;
    entry.image.localVideoURL = fileURL;
    entry.image.videoURL = event.videoURL;
    entry.image.videoJobId = event.jobId;
    entry.image.mode = event.mode;
    entry.image.modelName = event.modelName;
  }
  signals_.updateVideo().send({fileURL, event.videoURL, event.imageReference, event.jobId});
}

void ImageGenerationManager::reset() {
  loop_.assertCurrent();
  if (deps_.clearChatImageURLs) deps_.clearChatImageURLs();
  if (deps_.cameraRoll && deps_.isGateOn && deps_.isGateOn("ios_lumora_reload_camera_roll_on_reset")) {
    if (const auto limit = deps_.cameraRoll->photosShownLimit()) {
      std::weak_ptr<CameraRollStrip> strip = deps_.cameraRoll;
      deps_.cameraRoll->loadPhotos(*limit + deps_.cameraRoll->photoCount(), [strip, step = *limit] {
        if (auto s = strip.lock()) s->advanceStartIndex(step);
      });
    }
  }
  signals_.clearAll().send(std::monostate{});
  signals_.removeUtterance().send(std::monostate{});
  prompts_->clearLastPrompt();
  const auto wall = loop_.clock().wallNow().time_since_epoch();
  client_->sendText(LumoraFeedFrames::reset(std::chrono::duration_cast<std::chrono::milliseconds>(wall).count()));
}

void ImageGenerationManager::reload() {
  loop_.assertCurrent();
  posts_->clear();
  loader_->cancelAll();
  downloads_->cancelAll();
  prompts_->isLoading.send(false);
  prompts_->removeAll();
  cache_.removeAll();
  placement_->removeAll();
  microphone_->tearDownAudioEngine();
  if (deps_.isSignedIn && deps_.isSignedIn()) runtime::spawnDetached(loop_, posts_->loadMoreSavedPosts());
}

std::optional<LumoraImage> ImageGenerationManager::sharedItem(const MediaPost& post) {
  auto parsed = [](const std::string& text) -> std::optional<std::string> {
    auto url = foundation::Url::parse(text);
    if (!url || text.empty() || !url->scheme()) return std::nullopt;
    return url->absoluteString();
  };
  std::optional<std::string> imageURL;
  std::optional<std::string> videoURL;
  const MediaPost* original = post.original();
  if (post.mediaType == MediaPostType::image) {
    imageURL = parsed(post.mediaURL);
    if (!imageURL) return std::nullopt;
  } else if (post.mediaType == MediaPostType::video) {
    if (original && original->mediaType == MediaPostType::image) imageURL = parsed(original->mediaURL);
    videoURL = parsed(post.mediaURL);
    if (!imageURL && !videoURL) return std::nullopt;
  } else {
    return std::nullopt;
  }
  LumoraImage item;
  item.stableID = foundation::Uuid::random().uuidString();
  item.jobId = foundation::Uuid::random().uuidString();
  item.sectionId = 0;
  item.gridIndex = 0;
  item.order = 0;
  item.progress = 100;
  item.prompt.localID = foundation::Uuid::random().uuidString();
  item.prompt.prompt = original && !original->id.empty() ? original->prompt : post.prompt;
  item.aspectRatio = 2.0 / 3.0;
  item.imageURL = imageURL;
  item.videoURL = videoURL;
  item.associatedPost = post;
  item.audioRemoteURLs = post.audioURLs;
  return item;
}

runtime::Task<void> ImageGenerationManager::openSharedMediaPost(std::string postID) {
  loop_.assertCurrent();
  std::weak_ptr<ImageGenerationManager*> weak = self_;
  auto backend = deps_.backend ? deps_.backend() : nullptr;
  signals_.showErrorMessage().send(
      LumoraToastMessage{.kind = LumoraToastMessage::Kind::loadingMediaPost, .message = "Loading..."});
  if (!backend) co_return;
  auto post = co_await backend->media().getMediaPost(postID);
  auto self = weak.lock();
  if (!self) co_return;
  ImageGenerationManager& me = **self;
  if (!post) {
    me.record("image_feed_open_shared_media_post_other_error", {{"message", backend::readableDescription(post.error())}});
    me.deps_.log.log("Failed to get shared media post " + postID + ". Error: " + backend::diagnosticDescription(post.error()),
                     telemetry::LogLevel::error);
    me.signals_.showErrorMessage().send(
        LumoraToastMessage{.kind = LumoraToastMessage::Kind::quickFailure, .message = "Failed to load image."});
    co_return;
  }
  me.deps_.log.print("openSharedMediaPost: " + post->id);
  auto item = sharedItem(*post);
  if (!item) {
    me.record("image_feed_open_shared_media_post_missing_url_error", {{"postID", postID}});
    me.signals_.showErrorMessage().send(LumoraToastMessage{.message = "Could not load image"});
    co_return;
  }
  if (const auto& shown = me.signals_.currentLightboxDisplayedImage().value();
      shown && shown->imageURL == item->imageURL) {
    me.deps_.log.print("Already presented same image: " + item->imageURL.value_or("nil"));
    me.signals_.showErrorMessage().send(std::nullopt);
    co_return;
  }
  me.signals_.sharedMediaPost().send(*item);
  me.signals_.showErrorMessage().send(std::nullopt);
  me.record("image_feed_shared_media_opened",
            {{"postID", post->id}, {"originalPostID", post->original() ? post->original()->id : ""}});
}

void ImageGenerationManager::requestUpload(const std::string& pictureData, const std::string& text) {
  loop_.assertCurrent();
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(pictureData.data());
  auto picture = image::BoundedImageDecoder().decode(std::span<const std::uint8_t>(bytes, pictureData.size()));
  if (!picture) return;
  if (deps_.withdrawNotificationsRequest) deps_.withdrawNotificationsRequest();
  signals_.uploadImageRequested().send({std::move(*picture), text});
}

runtime::AsyncStream<std::string> ImageGenerationManager::streamImageURLs(const std::string& prompt,
                                                                          const std::string& requestID) {
  loop_.assertCurrent();
  auto [stream, continuation] = runtime::AsyncStream<std::string>::make();
  struct Call {
    runtime::AsyncStream<std::string>::Continuation continuation;
    std::vector<std::string> urls;
    bool sent = false;
    bool finished = false;
    runtime::Cancellable connection;
    runtime::Cancellable events;
    void finish() {
      if (finished) return;
      finished = true;
      events = {};
      connection = {};
      continuation.finish();
    }
  };
  auto call = std::make_shared<Call>(Call{.continuation = continuation, .urls = {}});
  std::weak_ptr<ImageGenerationManager*> weak = self_;
  std::weak_ptr<Call> weakCall = call;

  // Waiting for a connection is bounded: without one the stream ends.
  loop_.asyncAfter(kImageURLStreamConnectWait, [call] {
    if (!call->sent) call->finish();
  });
  auto onState = [weak, weakCall, prompt, requestID](ImageGenerationConnectionState state) {
    auto call = weakCall.lock();
    auto self = weak.lock();
    if (!call || !self || call->sent || call->finished || state != ImageGenerationConnectionState::connected) return;
    ImageGenerationManager& me = **self;
    call->sent = true;
    me.prompts_->sendTextPrompt(prompt, requestID);
    // Dropped on the next turn: this runs inside the subscription's own call.
    me.loop_.async([call] { call->connection = {}; });
    call->events = me.client_->output.sink([weakCall, requestID](const Event& event) {
      auto call = weakCall.lock();
      if (!call || call->finished) return;
      const auto* image = event.get<Event::Image>();
      if (!image || image->info.requestId != requestID || image->info.progress != 100.0 || !image->info.imageURL) {
        return;
      }
      const std::string& url = *image->info.imageURL;
      if (std::find(call->urls.begin(), call->urls.end(), url) != call->urls.end()) return;
      call->urls.push_back(url);
      if (call->urls.size() <= kImageURLStreamMaxURLs) {
        call->continuation.yield(url);
      } else {
        call->finish();
      }
    });
    me.loop_.asyncAfter(kImageURLStreamDuration, [call] { call->finish(); });
  };
  call->connection = prompts_->isConnected.sink(onState);
  return std::move(stream);
}

}  // namespace zorb::imagegen
