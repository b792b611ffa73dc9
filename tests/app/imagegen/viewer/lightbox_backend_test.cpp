// The lightbox on the real engine and conversation store against the
// development backend on loopback: a picture's video made from the bar
// (progress, the player, the track slots, a second video with its own
// sound replacing the first, the merged video saved to a photo library
// folder), upload retries refused, stalled and passing, and the edit
// conversation streaming its pictures, one moderated, with a finished one
// opened in its own lightbox; the library removing a favourite on the
// server only once its unfavourite sheet is confirmed.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>

#include "api/backend/backend_fixture.h"
#include "api/backend/streams/response_conversion.h"
#include "app/chat/conversations_manager.h"
#include "app/conversation/cells/reply/retry_button.h"
#include "app/imagegen/engine/image_generation_manager.h"
#include "app/imagegen/feed/lumora_image_upload.h"
#include "app/imagegen/library/library_engine_link.h"
#include "app/imagegen/library/media_tile_engine_link.h"
#include "app/imagegen/viewer/lightbox_engine_link.h"
#include "app/imagegen/viewer/unfavorite_confirmation_sheet_view.h"
#include "platform/media/media_reader.h"
#include "platform/runtime/thread_pool.h"
#include "platform/websocket/scripted_web_socket.h"
#include "platform/ui/views/window.h"
#include "tools/devbackend/dev_web_server.h"
#include "zorb_api/chat.pb.h"

namespace zorb::imagegen {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

class LightboxBackendTest : public backend::testing::BackendFixture {
 protected:
  void SetUp() override {
    BackendFixture::SetUp();
    ASSERT_TRUE(web_.start());
    server_.serveReplyMedia(web_);
    backend_ = makeBackend();
    signIn(*backend_);
    home_ = fs::temp_directory_path() / ("lightbox-backend-" + std::to_string(::getpid()));
    fs::remove_all(home_);
    fs::create_directories(home_);
    settings_ = std::move(*foundation::UserDefaults::open(home_ / "settings.json"));
    chat::ChatStoreServices services;
    services.messageFromResponse = [api = backend_](const zorb_api::Response& r, bool fromHistory) {
      return backend::messageFromResponse(r, fromHistory, api->context(), backend::ConversionHooks{});
    };
    services.imageGenerationManager = [this] {
      return manager_ ? manager_->hooks() : std::shared_ptr<chat::ImageGenerationHooks>();
    };
    store_ = chat::ConversationsManager::create(loop_, [api = backend_] { return api; }, services);
    manager_ = std::make_unique<ImageGenerationManager>(
        loop_, ImageGenerationManager::Dependencies{
                   .sockets = sockets_.factory(),
                   .session = &session_,
                   .settings = settings_.get(),
                   .feedURL = [] { return std::string("ws://127.0.0.1:9/ws/lumora/listen"); },
                   .assetOrigins = {web_.baseURL()},
                   .isSignedIn = [] { return false; },
                   .backend = [this]() -> std::shared_ptr<backend::ZorbBackendProtocol> { return backend_; },
                   .home = home_,
                   .log = FeedLog{.log = [](std::string_view, telemetry::LogLevel) {}, .print = [](std::string_view) {}},
                   .workers = &pool_,
                   .conversations = [this] { return store_; }});
    subs_.push_back(manager_->showErrorMessage.sink([this](const std::optional<LumoraToastMessage>& t) {
      if (t) toasts_.push_back(t->message);
    }));
    library_ = std::make_unique<photos::PhotoLibrary>(home_ / "PhotoLibrary");
    library_->setAuthorizationStatus(photos::PhotoAccessLevel::addOnly, photos::PhotoAuthorizationStatus::authorized);
    link_ = std::make_unique<LightboxEngineLink>(loop_, *manager_, &store_->channels(), [this] { return web_.baseURL(); });
    uploader_ = std::make_unique<LumoraImageUpload>(
        loop_, LumoraImageUpload::Services{.uploadFile = [this](std::string jpeg) {
          return backend_->uploadFile(std::string("retry.jpg"), std::string("image/jpg"), std::move(jpeg), false, true);
        }});
  }
  void TearDown() override {
    window_->setRootViewController(nullptr);
    lightbox_.reset();
    subs_.clear();
    link_.reset();
    manager_.reset();
    store_.reset();
    fs::remove_all(home_);
  }
  LightboxServices services() {
    LightboxServices s = link_->services(timeline_);
    s.upload = [this](std::string jpeg) { return uploader_->upload(std::move(jpeg)); };
    s.uploadAssetsServer = [] { return std::string("https://uploads.zorb.dev/"); };
    s.photoAssetIDToLumoraImage = [this]() -> std::map<std::string, LumoraImage>& { return uploaded_; };
    s.mainViewModelExists = [] { return true; };
    s.photoSaving = std::make_shared<LightboxPhotoSaving>(
        LightboxPhotoSavingServices{.library = library_.get(), .pool = &pool_});
    return s;
  }
  void open(LumoraImage item, LightboxServices s) {
    lightbox_ = LumoraLightboxViewController::make(std::move(s), std::move(item), false, false);
    window_->setRootViewController(lightbox_);
    window_->layoutIfNeeded();
  }
  template <class F>
  bool runUntil(F done, std::chrono::milliseconds limit = 30s) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    auto timer = loop_.scheduleTimer(2ms, true, [&] {
      timeline_.advance(0.002);
      if (done() || std::chrono::steady_clock::now() > deadline) loop_.stop();
    });
    loop_.run();
    window_->layoutIfNeeded();
    return done();
  }
  LumoraImage picture() {
    LumoraImage item;
    item.imageURL = web_.baseURL() + "/lumora/pictures/heron.png";
    item.stableID = "heron";
    item.gridIndex = 0;
    item.progress = 100;
    item.aspectRatio = 1;
    item.prompt.prompt = "a heron in the reeds";
    ui::PixelBuffer pixels(64, 64);
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) pixels.set(x, y, {40, static_cast<std::uint8_t>(2 * x), 160, 255});
    manager_->urlToImage().insert(*item.imageURL, ui::Image::fromPixels(pixels));
    return item;
  }
  ui::View* findId(const std::string& id, ui::View* root) const {
    if (root->accessibilityIdentifier == id) return root;
    for (const auto& child : root->subviews()) {
      if (auto* found = findId(id, child.get())) return found;
    }
    return nullptr;
  }
  void tapView(ui::View& view) {
    window_->layoutIfNeeded();
    const ui::Rect f = view.convert(view.bounds(), nullptr);
    window_->touchDown(1, {f.midX(), f.midY()});
    window_->touchUp(1, {f.midX(), f.midY()});
    window_->layoutIfNeeded();
  }
  std::vector<fs::path> savedVideos() const {
    std::vector<fs::path> out;
    std::error_code ec;
    for (auto it = fs::directory_iterator(home_ / "PhotoLibrary" / "Videos", ec); !ec && it != fs::directory_iterator();
         ++it) {
      out.push_back(it->path());
    }
    return out;
  }

  runtime::MainLoop loop_;
  runtime::ThreadPool pool_{2, loop_};
  devbackend::DevWebServer web_;
  std::shared_ptr<backend::ZorbBackend> backend_;
  fs::path home_;
  http::UrlSession session_;
  std::unique_ptr<foundation::UserDefaults> settings_;
  websocket::ScriptedWebSockets sockets_;
  std::shared_ptr<chat::ConversationsManager> store_;
  std::unique_ptr<ImageGenerationManager> manager_;
  std::unique_ptr<photos::PhotoLibrary> library_;
  std::unique_ptr<LightboxEngineLink> link_;
  std::unique_ptr<LumoraImageUpload> uploader_;
  std::map<std::string, LumoraImage> uploaded_;
  ui::ManualTimeline timeline_;
  std::shared_ptr<ui::Window> window_ = ui::Window::make({390, 844}, {47, 0, 34, 0}, timeline_);
  std::shared_ptr<LumoraLightboxViewController> lightbox_;
  std::vector<std::string> toasts_;
  std::vector<runtime::Cancellable> subs_;
};

TEST_F(LightboxBackendTest, AVideoMadeFromTheBarPlaysWithItsTracksAndSavesMerged) {
  LightboxServices s = services();
  // The second video asks for one with its own sound.
  int made = 0;
  ImageGenerationManager* manager = manager_.get();
  s.makeVideo = [manager, &made](const LumoraImage& item, const std::optional<std::string>& mode,
                                 const std::string& source) {
    manager->makeVideo(item, ++made == 1 ? "[video:tracks=3]" : "[video:sound]", mode, source);
  };
  open(picture(), s);
  ASSERT_TRUE(lightbox_->originalUIImage());
  auto& progress = *lightbox_->actionsView()->customizeVideoButton()->animateButton();

  lightbox_->actionsViewDidRequestVideo(std::nullopt);
  // The generation's progress reaches the bar, then the video the player.
  ASSERT_TRUE(runUntil([&] { return progress.progress() >= 10; })) << progress.progress();
  ASSERT_TRUE(runUntil([&] { return lightbox_->playerLayer() != nullptr; }));
  EXPECT_TRUE(lightbox_->isLiked());  // liked as the video was asked for
  EXPECT_TRUE(lightbox_->videoViewModel()->isShowingVideo.value());
  EXPECT_FALSE(lightbox_->videoViewModel()->videoIncludesAudio.value());
  EXPECT_EQ(lightbox_->playerLayer()->contentMode, ui::ContentMode::scaleAspectFill);  // square video, 390 x 400 box
  ASSERT_TRUE(runUntil([&] { return lightbox_->videoViewModel()->selectedAudioURL.value().has_value(); }));
  std::vector<bool> filled;
  for (const auto& slot : lightbox_->videoViewModel()->localAudioURLs.value()) filled.push_back(slot.localAudioURL.has_value());
  EXPECT_EQ(filled, (std::vector<bool>{true, true, true, false}));
  EXPECT_EQ(lightbox_->image().audioRemoteURLs.size(), 3u);

  // Saved with the speaker on and a track chosen: the merged video, cut at
  // the video's end, in the library folder.
  lightbox_->actionsViewDidTapSave();
  ASSERT_TRUE(runUntil([&] { return !savedVideos().empty(); }, 60s));
  auto reader = media::MediaReader::open(savedVideos().front());
  ASSERT_TRUE(reader) << reader.error().describe();
  EXPECT_TRUE((*reader)->info().hasVideo);
  EXPECT_TRUE((*reader)->info().hasAudio);
  EXPECT_NEAR((*reader)->info().durationSeconds, 2.0, 0.15);
  // The cached video stays: the saver stored a copy.
  ASSERT_TRUE(lightbox_->image().localVideoURL);
  EXPECT_TRUE(fs::exists(localVideoPath(*lightbox_->image().localVideoURL)));

  // A second video with its own sound replaces the first; the tracks hide.
  auto first = lightbox_->playerLayer();
  lightbox_->actionsViewDidRequestVideo(std::nullopt);
  ASSERT_TRUE(runUntil([&] { return lightbox_->playerLayer() && lightbox_->playerLayer() != first; }, 60s));
  ASSERT_TRUE(runUntil([&] { return lightbox_->videoViewModel()->videoIncludesAudio.value(); }));
  EXPECT_FALSE(first->superview());
  // The model hides the list on its next turn.
  EXPECT_TRUE(runUntil([&] { return lightbox_->videoViewModel()->localAudioURLs.value().empty(); }));
  EXPECT_TRUE(lightbox_->videoViewModel()->speakerOn.value());
  EXPECT_TRUE(toasts_.empty()) << toasts_.front();

  // Going to the background and back pauses and plays; dismissal tears down.
  lightbox_->appDidEnterBackground();
  EXPECT_FALSE(lightbox_->videoViewModel()->isAppActive.value());
  lightbox_->appDidBecomeActive();
  EXPECT_TRUE(lightbox_->videoViewModel()->isAppActive.value());
}

// A second video of a picture stops the first one's reply as the chat's
// stop does (the store's reply task cancelled, then the server asked to stop
// the conversation's replies): the stalled first reply ends on the server
// and in the app, and only the second video arrives.
TEST_F(LightboxBackendTest, ASecondVideoStopsTheFirstVideosReplyInTheAppAndOnTheServer) {
  LightboxServices s = services();
  int made = 0;
  ImageGenerationManager* manager = manager_.get();
  // The first reply sends its first progress and then stalls.
  s.makeVideo = [manager, &made](const LumoraImage& item, const std::optional<std::string>& mode,
                                 const std::string& source) {
    manager->makeVideo(item, ++made == 1 ? "[fault:stall@2]" : "", mode, source);
  };
  std::vector<std::string> cancelled;
  s.cancelVideoConversation = [this, &cancelled](std::string conversationID) -> runtime::Task<void> {
    // The video's reply task goes by the conversation's server id.
    cancelled.push_back(conversationID);
    co_await store_->tasks().cancelGeneratingTask(conversationID);
    co_await store_->stopInflightResponses(conversationID);
  };
  const LumoraImage item = picture();
  open(item, s);
  auto firstConversation = [&]() -> std::optional<std::string> {
    const auto table = manager->imageURLToVideoGenConversationID();
    auto found = table.find(*item.imageURL);
    return found == table.end() ? std::nullopt : std::optional(found->second);
  };
  auto replying = [&](const std::string& conversationID) {
    return store_->tasks().conversationLocalIDToGeneratingTask().value().contains(conversationID);
  };
  auto inflightOnServer = [&](const std::string& conversationID) {
    std::optional<bool> inflight;
    runtime::spawnDetached(loop_, [](std::shared_ptr<backend::ZorbBackend> api, std::string id,
                                     std::optional<bool>& out) -> runtime::Task<void> {
      auto found = co_await api->reconnectResponse(id);
      out = found.ok() && found.value().inflight.has_value();
      if (found.ok() && found.value().stream) found.value().stream->cancel();
    }(backend_, conversationID, inflight));
    EXPECT_TRUE(runUntil([&] { return inflight.has_value(); }));
    return inflight.value_or(false);
  };

  lightbox_->actionsViewDidRequestVideo(std::nullopt);
  ASSERT_TRUE(runUntil([&] { return firstConversation() && replying(*firstConversation()); }));
  const std::string first = *firstConversation();
  // The app's reply task starts before the server holds the reply in flight.
  bool held = false;
  for (int attempt = 0; attempt < 100 && !held; ++attempt) {
    held = inflightOnServer(first);
    if (!held) runUntil([] { return false; }, 20ms);
  }
  ASSERT_TRUE(held);
  EXPECT_EQ(lightbox_->playerLayer(), nullptr);

  lightbox_->actionsViewDidRequestVideo(std::nullopt);
  ASSERT_TRUE(runUntil([&] { return lightbox_->playerLayer() != nullptr; }, 60s));
  EXPECT_EQ(cancelled, std::vector<std::string>{first});
  EXPECT_FALSE(replying(first));
  // The server's stop may land after the second video: the first ends soon.
  bool ended = false;
  for (int attempt = 0; attempt < 100 && !ended; ++attempt) {
    ended = !inflightOnServer(first);
    if (!ended) runUntil([] { return false; }, 20ms);
  }
  EXPECT_TRUE(ended);
  const auto paths = server_.receivedPaths();
  EXPECT_NE(std::find(paths.begin(), paths.end(), "/zorb_api.Chat/StopConversationInflightResponses"), paths.end());
}

TEST_F(LightboxBackendTest, AnUploadRetryRefusedStalledThenPassingStartsItsVideo) {
  LumoraImage placeholder = picture();
  placeholder.imageURL.reset();
  placeholder.prompt.prompt.clear();
  std::vector<std::string> videos;
  LightboxServices s = services();
  s.makeVideo = [&](const LumoraImage& item, const std::optional<std::string>&, const std::string& source) {
    videos.push_back(item.assetId.value_or("-") + " " + source);
  };
  open(placeholder, s);
  lightbox_->displayLayout = DisplayLayout::fullScreenWithInputBarSpace;
  ui::PixelBuffer pixels(30, 20);
  const std::string jpeg = *LumoraImageUpload::uploadJpeg(ui::Image::fromPixels(pixels));
  lightbox_->showPicture(ui::Image::fromPixels(pixels));

  server_.uploadFaults().refuseNext(1, "failed-content-moderation");
  lightbox_->showUploadingOverlay(jpeg, "camera", std::string("photo-1"));
  ASSERT_TRUE(runUntil([&] { return lightbox_->uploadErrorView() != nullptr; }));
  EXPECT_EQ(lightbox_->uploadErrorView()->errorOccurredLabel()->text(), "Image moderated");
  ASSERT_FALSE(toasts_.empty());
  EXPECT_EQ(toasts_.back(), "Image moderated");

  // A stalled upload gives up after ten seconds.
  server_.uploadFaults().stallNext(1);
  const auto started = std::chrono::steady_clock::now();
  lightbox_->uploadErrorView()->retryButton()->buttonConfiguration.action();
  ASSERT_TRUE(runUntil([&] { return toasts_.size() == 2; }, 30s));
  EXPECT_GE(std::chrono::steady_clock::now() - started, 9s);
  EXPECT_EQ(lightbox_->uploadErrorView()->errorOccurredLabel()->text(), "Image upload failed");

  // Then it passes: the uploaded item is shown and its video starts.
  lightbox_->uploadErrorView()->retryButton()->buttonConfiguration.action();
  ASSERT_TRUE(runUntil([&] { return !videos.empty(); }));
  EXPECT_EQ(lightbox_->overlayText(), "Generating video...");
  ASSERT_TRUE(lightbox_->image().assetId);
  EXPECT_EQ(videos.back(), *lightbox_->image().assetId + " camera");
  EXPECT_EQ(lightbox_->image().stableID, "photo-1");
  EXPECT_EQ(uploaded_.count("photo-1"), 1u);
}

TEST_F(LightboxBackendTest, TheEditConversationStreamsItsPicturesAndOpensAFinishedOne) {
  LumoraImage uploaded = picture();
  uploaded.assetId = "file-edit";
  uploaded.overrideIsUserUploaded = true;
  open(uploaded, services());
  manager_->editUploadedImage("file-edit", "make it snow [edit:moderated]");
  auto& model = *lightbox_->imageEditConversationViewModel();
  auto images = [&] {
    const auto& conversation = model.lumoraImageEditConversation.value();
    if (!conversation || conversation->messages.size() < 2) return std::vector<models::GeneratedImage>{};
    return conversation->messages.back().generatedImages;
  };
  ASSERT_TRUE(runUntil([&] {
    auto list = images();
    return list.size() == 2 && list[0].progress == 1.0 && list[1].moderated;
  }));
  const std::vector<LumoraImageEditConversation::ImageEditMessage> messages =
      model.lumoraImageEditConversation.value()->messages;
  EXPECT_TRUE(messages.front().isUser);
  EXPECT_EQ(messages.front().text, "make it snow [edit:moderated]");
  EXPECT_TRUE(lightbox_->scrollView()->alwaysBounceVertical);

  // A finished picture opens in a lightbox of its own.
  const models::GeneratedImage finished = images().front();
  model.pressedGeneratedImage(finished, 2.0 / 3.0, std::nullopt);
  ASSERT_TRUE(runUntil([&] { return lightbox_->presentedViewController() != nullptr; }));
  auto* opened = dynamic_cast<LumoraLightboxViewController*>(lightbox_->presentedViewController());
  ASSERT_TRUE(opened);
  EXPECT_FALSE(opened->hasParent());
  EXPECT_EQ(opened->image().imageURL, finished.url);
  ASSERT_TRUE(runUntil([&] { return opened->originalUIImage().has_value(); }));
}

// The library screen as the app assembles it: its tiles' unfavourite asks
// with the viewer's sheet, which the screen presents.
class LibraryHost final : public ui::ViewController {
 public:
  std::string className() const override { return "LumoraLibraryViewController"; }
  void show(std::shared_ptr<ui::View> view) { setView(std::move(view)); }
};

TEST_F(LightboxBackendTest, TheLibraryRemovesAFavouriteOnTheServerOnlyOnceTheSheetIsConfirmed) {
  LumoraMediaPosts& posts = manager_->posts();
  const LumoraImage item = picture();
  posts.saveImage(item, false);
  ASSERT_TRUE(runUntil([&] { return posts.savedPosts().size() == 1 && posts.savedPosts()[0].post.has_value(); }));

  LibraryEngineLink libraries(loop_, posts);
  auto services = libraries.services(timeline_, *manager_, std::make_shared<EngineMediaTileEngine>(loop_, *manager_));
  auto host = std::make_shared<LibraryHost>();
  services.confirmUnfavorite = [&host](std::function<void()> confirmed) {
    presentUnfavoriteSheet(*host, std::move(confirmed));
  };
  auto library = std::make_shared<LumoraLibraryView>(std::move(services));
  host->show(library);
  libraries.attach(library);
  window_->setRootViewController(host);
  window_->layoutIfNeeded();
  library->savedPostsChanged();

  auto reloaded = [&] {
    bool done = false;
    runtime::spawnDetached(loop_, [](LumoraMediaPosts& p, bool& d) -> runtime::Task<void> {
      co_await p.reloadSavedPosts();
      d = true;
    }(posts, done));
    return runUntil([&] { return done; });
  };
  const LumoraImage saved = posts.savedPosts()[0].image;
  // Cancel leaves the favourite, here and on the server.
  library->unlikeImage(saved);
  ASSERT_TRUE(runUntil([&] { return host->presentedViewController() != nullptr; }));
  ui::View* cancel = findId("cancel", window_.get());
  ASSERT_TRUE(cancel);
  tapView(*cancel);
  ASSERT_TRUE(runUntil([&] { return host->presentedViewController() == nullptr; }));
  ASSERT_TRUE(reloaded());
  EXPECT_EQ(posts.savedPosts().size(), 1u);

  // Remove takes it off the server: a fresh page from the server has none.
  library->unlikeImage(posts.savedPosts()[0].image);
  ASSERT_TRUE(runUntil([&] { return host->presentedViewController() != nullptr; }));
  ui::View* remove = findId("remove", window_.get());
  ASSERT_TRUE(remove);
  tapView(*remove);
  ASSERT_TRUE(runUntil([&] { return posts.savedPosts().empty(); }));
  ASSERT_TRUE(reloaded());
  EXPECT_TRUE(posts.savedPosts().empty());
  EXPECT_TRUE(library->visibleViews().empty());
  window_->setRootViewController(nullptr);
}

}  // namespace
}  // namespace zorb::imagegen
