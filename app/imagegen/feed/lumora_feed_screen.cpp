#include "app/imagegen/feed/lumora_feed_screen.h"

#include <chrono>
#include <cstdio>
#include <utility>

#include "app/chat/conversations_manager.h"
#include "app/imagegen/feed/camera_roll_layout.h"
#include "app/imagegen/feed/demo_video_tiles.h"
#include "app/imagegen/feed/image_picker_container_view_controller.h"
#include "platform/ui/declarative/system_version.h"
#include "platform/ui/views/image_picker_controller.h"
#include "platform/ui/views/window.h"
#include "platform/image/bounded_image_decoder.h"
#include "platform/runtime/task_handle.h"
#include "platform/ui/declarative/node_impl.h"

namespace zorb::imagegen {

using namespace ui::nodes;

namespace {

using Weak = std::weak_ptr<LumoraFeedScreen*>;

// The first view under `root` (itself included) with `identifier`.
std::shared_ptr<ui::View> findView(const std::shared_ptr<ui::View>& root, const std::string& identifier) {
  if (!root) return nullptr;
  if (root->accessibilityIdentifier == identifier) return root;
  for (const auto& sub : root->subviews()) {
    if (auto found = findView(sub, identifier)) return found;
  }
  return nullptr;
}
using LoadImage = decltype(LumoraInitialFeed::Services::loadImage);

runtime::Task<std::optional<ui::Image>> loadThenRedraw(LoadImage inner, runtime::MainLoop* loop, Weak weak,
                                                       LumoraImage item) {
  auto picture = co_await inner(std::move(item));
  loop->async([weak] {
    if (auto self = weak.lock()) (*self)->redraw();
  });
  co_return picture;
}

}  // namespace

std::shared_ptr<LumoraFeedScreen> LumoraFeedScreen::create(LumoraFeedScreenDependencies dependencies) {
  return std::shared_ptr<LumoraFeedScreen>(new LumoraFeedScreen(std::move(dependencies)));
}

LumoraFeedScreen::LumoraFeedScreen(LumoraFeedScreenDependencies dependencies)
    : deps_(std::move(dependencies)),
      engine_(*deps_.manager, deps_.assetsServer),
      self_(std::make_shared<LumoraFeedScreen*>(this)) {
  ImageGenerationManager* manager = deps_.manager;
  runtime::MainLoop* loop = deps_.loop;
  Weak weak = self_;
  auto redrawAfter = [weak](std::function<void(std::string_view)> inner) {
    return [weak, inner](std::string_view line) {
      if (inner) inner(line);
      if (auto self = weak.lock()) (*self)->scheduleRedraw();
    };
  };

  // A page of the initial feed changes the sections after its answer comes:
  // the screen draws again once the answer has been handled.
  LumoraInitialFeed::Services initial = engine_.initialFeedServices({}, [loop, weak] {
    loop->async([weak] {
      if (auto self = weak.lock()) (*self)->redraw();
    });
  });
  initial.isSignedIn = deps_.isSignedIn;
  initial.loadImage = [inner = initial.loadImage, loop, weak](LumoraImage item) {
    return loadThenRedraw(inner, loop, weak, std::move(item));
  };
  initial.previews = &manager->initialFeedPreviewURLs;
  initial.gate = deps_.gate;
  if (deps_.record) {
    initial.record = [record = deps_.record](std::string name, LumoraInitialFeed::Properties properties) {
      record(std::move(name), std::nullopt, std::move(properties));
    };
  }
  initial.print = redrawAfter(deps_.print);

  LumoraFeedViewController::Services s = deps_.services;
  auto fill = [](auto& slot, auto value) {
    if (!slot) slot = std::move(value);
  };
  auto* page = deps_.page;
  if (!s.sectionViews) s.sectionViews = deps_.sectionViews;
  fill(s.shownPage, [page] { return page ? page->value() : SidebarLayout::none; });
  fill(s.connectWebsocket, [manager] { manager->connectWebsocket(); });
  fill(s.startConnectionIfNotConnected, [manager] { manager->speechRecognizer().startConnectionIfNotConnected(); });
  fill(s.finishWebsocket, [manager] { manager->speechRecognizer().disconnect(); });
  fill(s.stopAudioEngine, [manager] { manager->stopAudioEngine(); });
  fill(s.forceStopSpeaking, [manager] { manager->forceStopSpeaking.send({}); });
  fill(s.refreshSavedPosts, [manager, loop](double minimumInterval) {
    runtime::spawnDetached(*loop, manager->posts().refreshSavedPosts(minimumInterval));
  });
  fill(s.reloadSavedPosts, [manager, loop] { runtime::spawnDetached(*loop, manager->posts().reloadSavedPosts()); });
  fill(s.configDouble, deps_.configDouble);
  fill(s.gate, deps_.gate);
  fill(s.record, deps_.record);
  fill(s.log, deps_.log);
  fill(s.print, deps_.print);
  fill(s.isEditingPrompt, [manager] { return manager->isEditingPrompt.value(); });
  fill(s.endEditing, [manager] {
    manager->forceStopEditing.send({});
    manager->isEditingPrompt.send(false);
  });
  fill(s.setInputFocused, [manager](bool focused) { manager->setInputFocused.send(focused); });
  fill(s.showErrorMessage, [manager](const LumoraToastMessage& toast) { manager->showErrorMessage.send(toast); });
  fill(s.removeUtterance, [manager] { manager->removeUtterance.send({}); });
  fill(s.setLightboxDisplayedImage,
       [manager](const std::optional<LumoraImage>& image) { manager->currentLightboxDisplayedImage.send(image); });
  fill(s.isLoading, [manager] { return manager->feed().isLoading.value(); });
  fill(s.setCameraRollInView, [manager](bool inView) { manager->cameraRollViewInView.send(inView); });
  fill(s.cameraRollInView, [manager] { return manager->cameraRollViewInView.value(); });
  fill(s.loadMoreImages, [manager](const LumoraPrompt& prompt) { manager->feed().loadMoreImages(prompt); });
  fill(s.showInputView, [manager](bool shown) { manager->showInputView.send(shown); });
  fill(s.scrollToSection, [weak](const std::string& localID, bool toBottom) {
    auto self = weak.lock();
    if (!self) return;
    // Waits for the next layout that shows the section.
    (*self)->scroller_->scrollTo(feedSectionScrollID(localID), toBottom ? ui::UnitPoint::bottom() : ui::UnitPoint::top(),
                                 /*animated=*/true);
    (*self)->scheduleRedraw();
  });

  // The stacked screens: taps open the lightbox, the bars hide while a
  // stacked screen is up.
  fill(s.openLightbox, [weak](const LumoraImage& item) {
    if (auto self = weak.lock()) (*self)->stack_->openLightbox(item, "feed", std::nullopt);
  });
  fill(s.isPresenting, [weak] {
    auto self = weak.lock();
    return self && (*self)->presentedViewController() != nullptr;
  });
  fill(s.presentedIsBeingDismissed, [weak] {
    auto self = weak.lock();
    if (!self) return false;
    auto chain = (*self)->presentedChain();
    return !chain.empty() && chain.front().isBeingDismissed;
  });
  fill(s.presentedStack, [weak]() -> LumoraStackViewController* {
    auto self = weak.lock();
    if (!self) return nullptr;
    auto chain = (*self)->presentedChain();
    return chain.empty() ? nullptr : chain.front().stack;
  });
  s.setBars = [manager, shell = s.setBars](bool showUpload, bool disablePaging, bool showNavigationBar) {
    manager->showUploadImageButton.send(showUpload);
    if (shell) shell(showUpload, disablePaging, showNavigationBar);
  };

  feed_ = std::make_unique<LumoraFeedViewController>(*loop, engine_, std::move(initial), std::move(s));
  makeStack();

  LumoraImageUpload::Services u = deps_.upload;
  ManagerFeedEngine* engine = &engine_;
  fill(u.assetsServer, deps_.assetsServer);
  fill(u.photoAssetIDToLumoraImage, [engine]() -> std::map<std::string, LumoraImage>& {
    return engine->photoAssetIDToLumoraImage();
  });
  fill(u.isConnected, [manager] { return manager->feed().isConnected.value() == ImageGenerationConnectionState::connected; });
  fill(u.showErrorMessage, [manager](const LumoraToastMessage& toast) { manager->showErrorMessage.send(toast); });
  fill(u.setLightboxDisplayedImage,
       [manager](const LumoraImage& image) { manager->currentLightboxDisplayedImage.send(image); });
  if (!u.record && deps_.record) {
    u.record = [record = deps_.record](std::string name, std::map<std::string, std::optional<std::string>> properties) {
      record(std::move(name), std::nullopt, std::move(properties));
    };
  }
  fill(u.print, deps_.print);
  fill(u.saveImage, [manager](const LumoraImage& item) { manager->saveImage(item, false); });
  fill(u.makeVideo, [manager](const LumoraImage& item, const std::string& source) {
    manager->makeVideo(item, "", std::nullopt, source);
  });
  // An upload shows in the stacked lightbox, above the topmost stacked
  // screen that hears lightboxes.
  fill(u.openLightbox, [weak](const LumoraImage& item, const std::string& source) -> std::shared_ptr<UploadLightbox> {
    auto self = weak.lock();
    if (!self || !(*self)->deps_.stacked.makeLightbox) return nullptr;
    LumoraFeedScreen& screen = **self;
    const auto chain = screen.presentedChain();
    std::optional<std::size_t> delegate;
    for (std::size_t i = 0; i < chain.size(); ++i) {
      if (chain[i].kind != LumoraFeedStack::Presented::Kind::other) delegate = i;
    }
    screen.stack_->openLightbox(item, source, delegate);
    ui::ViewController* top = screen.presentedViewController();
    while (top && top->presentedViewController()) top = top->presentedViewController();
    return top ? std::dynamic_pointer_cast<UploadLightbox>(top->shared_from_this()) : nullptr;
  });
  fill(u.topmostLightbox, [weak]() -> UploadLightbox* {
    auto self = weak.lock();
    if (!self) return nullptr;
    UploadLightbox* found = nullptr;
    for (ui::ViewController* c = (*self)->presentedViewController(); c; c = c->presentedViewController()) {
      if (auto* lightbox = dynamic_cast<UploadLightbox*>(c)) found = lightbox;
    }
    return found;
  });
  fill(u.isPresenting, [weak] {
    auto self = weak.lock();
    return self && (*self)->presentedViewController() != nullptr;
  });
  upload_ = std::make_unique<LumoraImageUpload>(*loop, std::move(u));

  LumoraImagePicking::Services p = deps_.picking;
  // The library's photos through the picker container, presented by the
  // feed, when nothing else is handed in.
  if (!p.presentPickerContainer && deps_.cameraRoll) {
    LumoraCameraRollViewModel* roll = deps_.cameraRoll;
    auto gate = deps_.gate;
    p.presentPickerContainer = [weak, loop, roll, gate](
                                   std::function<void(std::vector<std::pair<std::string, ui::Image>>)> picked,
                                   std::function<void()> cancelled) {
      auto self = weak.lock();
      if (!self) return;
      auto picker = ImagePickerContainerViewController::make(
          *loop, roll->pool(),
          {.allowMultiUpload = [gate] { return gate && gate("ios_lumora_allow_multi_upload"); },
           .loadImage = [roll](const std::string& id) { return roll->fullSizeImageNow(id); },
           .dismiss = {}});
      picker->container().onPickedImages = std::move(picked);
      picker->container().onCancel = std::move(cancelled);
      (*self)->present(picker, true);
    };
  }
  // The camera stand-in, when nothing else is handed in: the setting of
  // its availability, the app's camera permission, and the camera picker
  // presented by the feed, whose photo the picking takes.
  if (deps_.cameraAvailable && !p.cameraAvailable) p.cameraAvailable = deps_.cameraAvailable;
  if (permissions::PermissionStore* store = deps_.permissions) {
    if (!p.cameraAuthorization) {
      p.cameraAuthorization = [store] {
        switch (store->status(permissions::Permission::camera)) {
          case permissions::PermissionStatus::undetermined: return CameraAuthorization::notDetermined;
          case permissions::PermissionStatus::granted: return CameraAuthorization::authorized;
          case permissions::PermissionStatus::denied: return CameraAuthorization::denied;
          case permissions::PermissionStatus::restricted: return CameraAuthorization::restricted;
        }
        return CameraAuthorization::unknown;
      };
    }
    if (!p.requestCameraAccess) {
      p.requestCameraAccess = [store, loop](std::function<void(bool)> answer) {
        store->request(permissions::Permission::camera, *loop, std::move(answer));
      };
    }
    if (!p.openSettings) p.openSettings = [store] { store->openSettings(); };
  }
  if (!p.presentCamera && deps_.cameraAvailable) {
    p.presentCamera = [weak] {
      auto self = weak.lock();
      if (!self) return;
      auto camera = std::make_shared<ui::ImagePickerController>();
      camera->sourceType = ui::ImagePickerController::SourceType::camera;
      camera->modalPresentationStyle = ui::ModalPresentationStyle::fullScreen;
      std::weak_ptr<ui::ImagePickerController> weakCamera = camera;
      camera->didFinishPicking = [weak, weakCamera](const ui::Image& photo) {
        if (auto c = weakCamera.lock()) c->dismiss(true);
        if (auto self = weak.lock()) (*self)->picking_->didFinishPickingMedia(photo);
      };
      (*self)->present(camera, true);
    };
  }
  if (!p.hasPresenter) {
    p.hasPresenter = [weak] {
      auto self = weak.lock();
      return self && (*self)->isViewLoaded() && (*self)->view()->window();
    };
  }
  LumoraImageUpload* upload = upload_.get();
  fill(p.reloadSavedPosts, [manager, loop] { runtime::spawnDetached(*loop, manager->posts().reloadSavedPosts()); });
  fill(p.uploadImage, [weak, upload, loop](ui::Image picture, std::optional<std::string> stableID,
                                           bool skipWhilePresenting, std::string source) {
    auto self = weak.lock();
    if (!self) return;
    (*self)->uploads_.push_back(runtime::spawn(
        *loop, upload->uploadImage(std::move(picture), std::move(stableID), skipWhilePresenting, std::move(source))));
  });
  fill(p.bulkUploadAndAnimate, [upload](std::vector<LumoraImageUpload::Picked> items, std::string source) {
    upload->bulkUploadAndAnimate(std::move(items), std::move(source));
  });
  if (!p.record && deps_.record) {
    p.record = [record = deps_.record](std::string name, std::map<std::string, std::optional<std::string>> properties) {
      record(std::move(name), std::nullopt, std::move(properties));
    };
  }
  fill(p.print, deps_.print);
  picking_ = std::make_unique<LumoraImagePicking>(*loop, std::move(p));
  // Over-current-context screens cover the feed only.
  definesPresentationContext = true;
  setUpSubscriptions();
}

LumoraFeedScreen::~LumoraFeedScreen() = default;

std::vector<LumoraFeedStack::Presented> LumoraFeedScreen::presentedChain() {
  std::vector<LumoraFeedStack::Presented> chain;
  for (ui::ViewController* c = presentedViewController(); c; c = c->presentedViewController()) {
    chain.push_back(deps_.stacked.describe ? deps_.stacked.describe(*c) : LumoraFeedStack::Presented{});
  }
  return chain;
}

FeedLightboxAnswers LumoraFeedScreen::lightboxAnswers() {
  ImageGenerationManager* manager = deps_.manager;
  Weak weak = self_;
  return FeedLightboxAnswers{
      .didSave = [manager](const LumoraImage& item, bool isVideo) { manager->posts().saveImage(item, isVideo); },
      .didUnsave = [manager](const LumoraImage& item) { manager->posts().unsaveImage(item); },
      .closed =
          [weak] {
            if (auto self = weak.lock()) (*self)->feed_->restoreFeedAfterLightbox();
          },
  };
}

void LumoraFeedScreen::presentStacked(std::shared_ptr<ui::ViewController> screen, bool fullScreen,
                                      std::function<std::shared_ptr<ui::View>()> zoomSource) {
  if (!screen) return;
  screen->modalPresentationStyle =
      fullScreen ? ui::ModalPresentationStyle::fullScreen : ui::ModalPresentationStyle::overCurrentContext;
  if (ui::SystemVersion::current().isAtLeast(18)) {
    screen->preferredTransition = {ui::ViewController::PreferredTransition::Kind::zoom, std::move(zoomSource)};
  }
  ImageGenerationManager* manager = deps_.manager;
  // Presented on the topmost screen of the chain.
  present(std::move(screen), true, [manager] { manager->feed().isLoading.send(false); });
}

void LumoraFeedScreen::makeStack() {
  ImageGenerationManager* manager = deps_.manager;
  Weak weak = self_;
  auto bars = [weak](bool showUpload, bool disablePaging, bool showNavigationBar) {
    auto self = weak.lock();
    if (!self) return;
    auto& services = (*self)->deps_.services;
    (*self)->deps_.manager->showUploadImageButton.send(showUpload);
    if (services.setBars) services.setBars(showUpload, disablePaging, showNavigationBar);
  };
  LumoraFeedStack::Services s;
  s.presented = [weak] {
    auto self = weak.lock();
    return self ? (*self)->presentedChain() : std::vector<LumoraFeedStack::Presented>{};
  };
  s.presentLightbox = [weak](const LumoraFeedStack::LightboxRequest& request) {
    auto self = weak.lock();
    if (!self || !(*self)->deps_.stacked.makeLightbox) return;
    LumoraFeedScreen& screen = **self;
    ui::ViewController* delegate = nullptr;
    if (request.delegate) {
      std::size_t index = 0;
      for (ui::ViewController* c = screen.presentedViewController(); c; c = c->presentedViewController(), ++index) {
        if (index == *request.delegate) delegate = c;
      }
    }
    // The zoom starts from the tile that shows the item, found when asked.
    const std::string tile = feedTileIdentifier(request.item);
    auto source = [weak, tile]() -> std::shared_ptr<ui::View> {
      auto self = weak.lock();
      if (!self || !(*self)->isViewLoaded()) return nullptr;
      return findView((*self)->viewShared(), tile);
    };
    screen.presentStacked(screen.deps_.stacked.makeLightbox(request, delegate, screen.lightboxAnswers()),
                          request.fullScreen, source);
  };
  s.presentLibrary = [weak](bool fullScreen) {
    auto self = weak.lock();
    if (!self || !(*self)->deps_.stacked.makeLibrary) return;
    LumoraFeedScreen& screen = **self;
    FeedLibraryAnswers answers{.closed = [weak] {
      auto self = weak.lock();
      if (!self) return;
      (*self)->feed_->restoreFeedAfterLightbox();
      (*self)->deps_.manager->showInputView.send(true);
    }};
    std::weak_ptr<ui::View> anchor = screen.librarySourceView_;
    screen.presentStacked(screen.deps_.stacked.makeLibrary(std::move(answers)), fullScreen,
                          [anchor] { return anchor.lock(); });
  };
  s.dismiss = [weak](std::size_t index) {
    auto self = weak.lock();
    if (!self) return;
    ui::ViewController* target = (*self)->presentedViewController();
    for (std::size_t i = 0; target && i < index; ++i) target = target->presentedViewController();
    if (!target) return;
    // What it presents goes at once, then the screen itself, animated.
    if (target->presentedViewController()) target->dismiss(false);
    target->dismiss(true);
  };
  s.gate = deps_.gate;
  s.setInputFocused = [manager](bool focused) { manager->setInputFocused.send(focused); };
  s.pauseAllVideos = [weak] {
    if (auto self = weak.lock()) (*self)->feed_->pauseAllVideos();
  };
  s.setBars = bars;
  s.setLightboxDisplayedImage = [manager](const std::optional<LumoraImage>& image) {
    manager->currentLightboxDisplayedImage.send(image);
  };
  s.restoreFeedAfterLightbox = [weak] {
    if (auto self = weak.lock()) (*self)->feed_->restoreFeedAfterLightbox();
  };
  if (deps_.record) {
    s.record = [record = deps_.record](std::string name, std::map<std::string, std::optional<std::string>> properties) {
      record(std::move(name), std::nullopt, std::move(properties));
    };
  }
  stack_ = std::make_unique<LumoraFeedStack>(engine_, std::move(s));
}

void LumoraFeedScreen::setUpSubscriptions() {
  ImageGenerationManager& manager = *deps_.manager;
  Weak weak = self_;
  // Runs `action` on the screen, if it is still there, and draws again.
  auto on = [weak](auto action) {
    return [weak, action](const auto& value) {
      auto self = weak.lock();
      if (!self) return;
      action(**self, value);
      (*self)->scheduleRedraw();
    };
  };
  if (deps_.page) {
    auto last = std::make_shared<std::optional<SidebarLayout>>();
    cancellables_.push_back(deps_.page->sink([weak, last](SidebarLayout layout) {
      if (*last == layout) return;
      *last = layout;
      if (auto self = weak.lock()) (*self)->feed_->handlePageChange(layout);
    }));
  }
  cancellables_.push_back(
      manager.clearAll.sink(on([](LumoraFeedScreen& s, std::monostate) { s.feed_->sections().clearFeed(); })));
  cancellables_.push_back(manager.feed().updateImageSections.sink(
      on([](LumoraFeedScreen& s, const LumoraImageSection& section) { s.feed_->sections().applyImageSection(section); })));
  cancellables_.push_back(manager.feed().updatePrompts.sink(
      on([](LumoraFeedScreen& s, const LumoraPrompt& prompt) { s.feed_->sections().applyPrompt(prompt); })));
  cancellables_.push_back(
      manager.forceStopEditing.sink(on([](LumoraFeedScreen& s, std::monostate) { s.feed_->sections().endPromptEditing(); })));
  cancellables_.push_back(manager.posts().savedPostsUpdated.sink(on([](LumoraFeedScreen& s, const std::vector<LumoraPost>& saved) {
    s.feed_->sections().syncLikesWithSavedPosts(saved);
  })));
  cancellables_.push_back(manager.placement().updateImages.sink(
      on([](LumoraFeedScreen& s, const LumoraImage& update) { s.feed_->sections().applyImageUpdate(update); })));
  cancellables_.push_back(manager.deleteRequestIDSection.sink(
      on([](LumoraFeedScreen& s, const std::string& requestID) { s.feed_->sections().removeSection(requestID); })));
  cancellables_.push_back(manager.scrollToRequestID.sink(
      on([](LumoraFeedScreen& s, const std::string& requestID) { s.feed_->sections().scrollToRequest(requestID); })));
  cancellables_.push_back(manager.reloadData.sink(on([](LumoraFeedScreen& s, std::monostate) {
    s.tilePictures_.clear();
    s.tilePictureOrder_.clear();
    s.tilePicturesAsked_.clear();
    s.feed_->reloadFeed();
  })));
  // The stacked screens: the library, the way back and shared posts.
  cancellables_.push_back(manager.showGallery.sink(on([](LumoraFeedScreen& s, std::monostate) { s.stack_->openGallery(); })));
  cancellables_.push_back(
      manager.dismissToFeed.sink(on([](LumoraFeedScreen& s, std::monostate) { s.stack_->returnToFeed(); })));
  cancellables_.push_back(manager.sharedMediaPost.sink(
      on([](LumoraFeedScreen& s, const LumoraImage& item) { s.stack_->openSharedMediaPost(item); })));
  // The chat's and the app's subjects: store results, scene, bar insets.
  ImageGenerationManager* engine = &manager;
  if (deps_.store) {
    const chat::StoreChannels& channels = deps_.store->channels();
    cancellables_.push_back(channels.videoStreamed().sink(on([](LumoraFeedScreen& s, const chat::VideoStreamed& v) {
      s.feed_->sections().applyStreamedVideo(v.imageReference, v.imageAssetID, v.videoURL, v.audioURLs, v.mode,
                                             v.modelName);
    })));
    cancellables_.push_back(
        channels.videoProgressUpdated().sink(on([](LumoraFeedScreen& s, const chat::VideoProgress& p) {
          s.feed_->sections().applyVideoProgress(p.key, p.imageAssetID, p.progress);
        })));
    cancellables_.push_back(channels.audioStreamed().sink(on([](LumoraFeedScreen& s, const chat::AudioStreamed& a) {
      s.feed_->sections().applyStreamedAudio(a.videoID, a.audioURLs);
    })));
  }
  if (deps_.sceneDidBecomeActive) {
    cancellables_.push_back(deps_.sceneDidBecomeActive->sink([weak, engine](std::monostate) {
      auto self = weak.lock();
      if (!self) return;
      if ((*self)->deps_.print) (*self)->deps_.print("Reconnecting video requests after coming back from background");
      engine->reconnectPendingVideoRequests();
    }));
  }
  // The bars' heights become the view's extra safe area (the other edges
  // kept), so the feed's content starts under the top bar and ends above
  // the toolbar.
  auto inset = [weak](bool top) {
    return [weak, top](const std::optional<ui::Size>& size) {
      auto self = weak.lock();
      if (!self || !size) return;
      LumoraFeedScreen& screen = **self;
      (top ? screen.barInsets_.top : screen.barInsets_.bottom) = size->height;
      screen.applyBarInsets();
    };
  };
  if (deps_.navigationBarSize) cancellables_.push_back(deps_.navigationBarSize->sink(inset(true)));
  if (deps_.toolbarSize) cancellables_.push_back(deps_.toolbarSize->sink(inset(false)));
  if (deps_.cameraRoll) followCameraRoll(*deps_.cameraRoll);
  // Picking and uploading need the chat service's upload.
  if (!deps_.upload.hasUploadFile()) return;
  cancellables_.push_back(manager.showUploadImageGallery.sink(
      on([](LumoraFeedScreen& s, std::monostate) { s.picking_->presentUploadPicker(); })));
  cancellables_.push_back(
      manager.showCamera.sink(on([](LumoraFeedScreen& s, std::monostate) { s.picking_->openCamera(); })));
  cancellables_.push_back(manager.uploadImageRequested.sink(
      on([](LumoraFeedScreen& s, const std::pair<ui::Image, std::string>& request) {
        s.picking_->uploadRequestedImage(request.first, request.second);
      })));
}

void LumoraFeedScreen::followCameraRoll(LumoraCameraRollViewModel& roll) {
  ImageGenerationManager* manager = deps_.manager;
  runtime::MainLoop* loop = deps_.loop;
  Weak weak = self_;
  auto record = deps_.record;
  // An analytics event for each value, with fixed properties.
  auto counted = [record](std::string name, std::map<std::string, std::optional<std::string>> properties = {}) {
    return [record, name, properties](const auto&) {
      if (record) record(name, std::nullopt, properties);
    };
  };
  // The strip draws again as its access and photos change; access granted
  // loads the newest photos.
  cancellables_.push_back(roll.authorizationStatus.sink([weak, &roll](photos::PhotoAuthorizationStatus status) {
    auto self = weak.lock();
    if (!self) return;
    if (photos::allowsAccess(status)) roll.loadPhotos(LumoraCameraRollViewModel::kStripFetchLimit, {});
    (*self)->scheduleRedraw();
  }));
  cancellables_.push_back(roll.photos.sink([weak](const std::optional<std::vector<PhotoAsset>>&) {
    if (auto self = weak.lock()) (*self)->scheduleRedraw();
  }));
  cancellables_.push_back(roll.contentHeight.removeDuplicates().sink([weak](const std::optional<double>&) {
    auto self = weak.lock();
    if (!self) return;
    (*self)->feed_->sections().layoutFeed();
    (*self)->scheduleRedraw();
  }));
  cancellables_.push_back(roll.pressedSeeAllPhotos.sink([record, manager](std::monostate) {
    if (record) record("image_feed_camera_roll_pressed_all_photos", std::nullopt, {});
    manager->showUploadImageGallery.send({});
  }));
  cancellables_.push_back(roll.pressedPhotoAsset.sink([record, manager, loop, weak, &roll](const PhotoAsset& asset) {
    if (record) record("image_feed_camera_roll_pressed_photo_asset", std::nullopt, {});
    const std::string id = asset.id();
    roll.requestFullSizeImage(asset, [manager, loop, weak, id](std::optional<ui::Image> picture) {
      if (!picture) {
        LumoraToastMessage toast;
        toast.message = "Could not fetch image";
        manager->showErrorMessage.send(toast);
        return;
      }
      auto self = weak.lock();
      if (!self || !(*self)->deps_.upload.hasUploadFile()) return;
      LumoraFeedScreen& screen = **self;
      screen.uploads_.push_back(
          runtime::spawn(*loop, screen.upload_->uploadImage(std::move(*picture), id, true, "zorb_ios_tapped_photo")));
    });
  }));
  cancellables_.push_back(
      roll.pressedPhotoAssetVideoButton.sink(counted("image_feed_camera_roll_pressed_photo_asset_video_button")));
  // Managing limited access: the limited-library picker, whose choice
  // becomes the photos the app may read.
  cancellables_.push_back(roll.manageLimitedAccess.sink([record, weak, &roll](std::monostate) {
    if (record) record("image_feed_camera_roll_pressed_manage_limited_access", std::nullopt, {});
    auto self = weak.lock();
    if (!self || !(*self)->isViewLoaded() || !(*self)->view()->window()) return;
    auto picker = std::make_shared<ui::PhotosPickerController>();
    picker->filter = ui::PhotosPickerController::Filter::any;
    picker->selectionLimit = 0;
    picker->didFinishPicking = [&roll](const std::vector<std::string>& ids) {
      if (!ids.empty()) roll.setLimitedSelection(ids);
    };
    (*self)->present(picker, true);
  }));
  // The remote configuration's make-video label and icon.
  if (deps_.makeVideoButtonText) {
    cancellables_.push_back(deps_.makeVideoButtonText->sink(
        [&roll](const std::optional<std::string>& text) { roll.videoButtonText.send(text); }));
  }
  if (deps_.makeVideoIcon) {
    cancellables_.push_back(deps_.makeVideoIcon->sink(
        [&roll](const std::optional<std::string>& icon) { roll.videoButtonIcon.send(icon); }));
  }
  const struct {
    runtime::PassthroughSubject<std::monostate>* shown;
    runtime::PassthroughSubject<std::monostate>* pressed;
    const char* presentation;
  } gates[] = {
      {&roll.photoGridGateWasShown, &roll.photoGridGateContinuePressed, "photo_grid"},
      {&roll.minimalGateWasShown, &roll.minimalGateContinuePressed, "minimal_text_only"},
      {&roll.collapsedPGGateShown, &roll.collapsedPGGatePressed, "collapsed_photo_grid"},
      {&roll.autoCollapsePGGateShown, &roll.autoCollapsePGGatePressed, "auto_collapsed_photo_grid"},
  };
  for (const auto& gate : gates) {
    cancellables_.push_back(
        gate.shown->sink(counted("image_feed_camera_roll_gate_shown", {{"gate_presentation", gate.presentation}})));
    cancellables_.push_back(gate.pressed->sink(
        counted("image_feed_camera_roll_gate_continue_pressed", {{"gate_presentation", gate.presentation}})));
  }
  cancellables_.push_back(roll.gateContinueResult.sink([record](const std::string& status) {
    if (record) record("image_feed_camera_roll_gate_continue_result", std::nullopt, {{"status", status}});
  }));
  // The strip's videos play only while the scene is active, the feed is the
  // page in front, no lightbox shows an item and the strip is in view.
  auto last = std::make_shared<std::optional<bool>>();
  auto animate = [weak, manager, last, &roll](const auto&) {
    auto self = weak.lock();
    if (!self) return;
    const LumoraFeedScreenDependencies& d = (*self)->deps_;
    const bool value = (!d.sceneIsActive || d.sceneIsActive->value()) && d.page &&
                       d.page->value() == SidebarLayout::lumora && !manager->currentLightboxDisplayedImage.value() &&
                       manager->cameraRollViewInView.value();
    if (*last == value) return;
    *last = value;
    roll.shouldAnimateVideo.send(value);
  };
  cancellables_.push_back(roll.shouldAnimateVideo.sink([weak](bool animate) {
    auto self = weak.lock();
    if (!self) return;
    (*self)->wallAnimates_ = animate;
    if ((*self)->wall_) (*self)->wall_->setShouldAnimate(animate);
  }));
  if (deps_.sceneIsActive) cancellables_.push_back(deps_.sceneIsActive->sink(animate));
  if (deps_.page) cancellables_.push_back(deps_.page->sink(animate));
  cancellables_.push_back(manager->currentLightboxDisplayedImage.sink(animate));
  cancellables_.push_back(manager->cameraRollViewInView.sink(animate));
}

FeedStripLook LumoraFeedScreen::cameraRollLook() {
  LumoraCameraRollViewModel* roll = deps_.cameraRoll;
  if (!roll) return {};
  const auto status = roll->authorizationStatus.value();
  FeedStripLook look;
  if (status == photos::PhotoAuthorizationStatus::denied) {
    look.kind = FeedStripLook::Kind::deniedFallback;
    return look;
  }
  if (!photos::allowsAccess(status)) {
    if (!wall_ && !deps_.demoVideos.empty() && isViewLoaded() && view()->window()) {
      wall_ = std::make_unique<DemoVideoWall>(view()->window()->timeline(), deps_.demoVideos);
      wall_->setOnChange([weak = Weak(self_)](bool) {
        if (auto self = weak.lock()) (*self)->scheduleRedraw();
      });
      if (wallAnimates_) wall_->setShouldAnimate(true);
    }
    if (wall_) {
      DemoVideoWall* wall = wall_.get();
      look.videos = [wall] { return VideosView(*wall); };
    }
    // No experiment client here: the flag picks the text-only gate, else
    // the photo grid collapses after a few openings.
    const bool minimal = deps_.gate && deps_.gate("ios_lumora_minimal_your_photos_upsell_enabled");
    switch (resolvePresentationType(false, std::nullopt, minimal)) {
      case GatePresentation::minimalTextOnly: look.kind = FeedStripLook::Kind::minimalGate; break;
      case GatePresentation::photoGrid: look.kind = FeedStripLook::Kind::photoGridGate; break;
      case GatePresentation::collapsedPhotoGrid:
        look.kind = FeedStripLook::Kind::photoGridGate;
        look.collapsed = true;
        break;
      case GatePresentation::photoGridAutoCollapse:
        look.kind = FeedStripLook::Kind::photoGridGate;
        look.collapsed = resolveAutoCollapse(deps_.appOpenCount ? deps_.appOpenCount() : 0,
                                             static_cast<int>(deps_.configDouble
                                                                  ? deps_.configDouble(
                                                                        "ios_lumora_animate_your_photos_collapse_after_n_opens")
                                                                        .value_or(3)
                                                                  : 3));
        break;
    }
    return look;
  }
  look.kind = FeedStripLook::Kind::grid;
  look.limited = status == photos::PhotoAuthorizationStatus::limited;
  const auto& list = roll->photos.value();
  if (!list) return look;
  const auto shown = visiblePhotoIndices(list->size(), roll->photosShownLimit.value(), roll->photosStartIndex.value());
  look.photos = static_cast<int>(std::min<std::size_t>(shown.size(), 6));
  Weak weak = self_;
  for (int k = 0; k < look.photos; ++k) {
    const PhotoAsset& asset = (*list)[shown[static_cast<std::size_t>(k)]];
    if (auto it = stripPictures_.find(asset.id()); it != stripPictures_.end()) {
      look.thumbnails.emplace_back(it->second);
      continue;
    }
    look.thumbnails.emplace_back(std::nullopt);
    if (!stripPicturesAsked_.insert(asset.id()).second) continue;
    roll->requestThumbnail(asset, 240, 240, [weak, id = asset.id()](std::optional<ui::Image> picture) {
      auto self = weak.lock();
      if (!self || !picture) return;
      (*self)->stripPictures_.insert_or_assign(id, std::move(*picture));
      (*self)->scheduleRedraw();
    });
  }
  return look;
}

FeedStripActions LumoraFeedScreen::cameraRollActions() {
  LumoraCameraRollViewModel* roll = deps_.cameraRoll;
  if (!roll) return {};
  FeedStripActions actions;
  actions.continuePressed = [roll, weak = Weak(self_)] {
    auto self = weak.lock();
    if (!self) return;
    const FeedStripLook look = (*self)->cameraRollLook();
    if (look.kind == FeedStripLook::Kind::minimalGate) {
      roll->minimalGateContinuePressed.send({});
    } else {
      roll->photoGridGateContinuePressed.send({});
    }
    roll->requestAuthorization();
  };
  actions.seeAll = [roll] { roll->pressedSeeAllPhotos.send({}); };
  actions.manageLimitedAccess = [roll] { roll->manageLimitedAccess.send({}); };
  actions.photoTapped = [roll](int index) {
    const auto& list = roll->photos.value();
    if (!list) return;
    const auto shown = visiblePhotoIndices(list->size(), roll->photosShownLimit.value(), roll->photosStartIndex.value());
    if (index >= 0 && static_cast<std::size_t>(index) < shown.size()) roll->pressedPhotoAsset.send((*list)[shown[index]]);
  };
  return actions;
}

void LumoraFeedScreen::applyBarInsets() {
  // Before the view loads the insets wait for viewDidLoad.
  if (!isViewLoaded()) return;
  ui::EdgeInsets insets = view()->additionalSafeAreaInsets();
  insets.top = barInsets_.top;
  insets.bottom = barInsets_.bottom;
  view()->setAdditionalSafeAreaInsets(insets);
}

void LumoraFeedScreen::loadView() {
  ui::ViewController::loadView();
  Weak weak = self_;
  auto redraw = redraw_;
  hosting_ = std::make_shared<ui::HostingController>(Component([weak, redraw](ui::BuildContext& ctx) -> ui::Node {
    ctx.observe(redraw);
    auto self = weak.lock();
    if (!self) return EmptyNode();
    LumoraFeedScreen& screen = **self;
    const auto& deps = screen.deps_;
    const FeedStripLook strip = deps.strip ? deps.strip() : screen.cameraRollLook();
    const bool narrow = deps.gate && deps.gate(LumoraFeedSections::kNarrowContentGate);
    FeedScreenPictures pictures{
        .picture = [weak](const LumoraImage& item) -> std::optional<ui::Image> {
          auto self = weak.lock();
          return self ? (*self)->tilePicture(item) : std::nullopt;
        },
        .tap =
            [weak](const LumoraImage& item) {
              if (auto self = weak.lock()) (*self)->feed_->didTapImage(item);
            },
        .strip = screen.cameraRollActions(),
    };
    return lumoraFeedScreenView(screen.feed_->sections(), screen.feed_->initialFeed().indicators(), strip, narrow,
                                pictures, screen.scroller_)
        .accessibilityIdentifier("lumoraFeed");
  }));
  hosting_->overrideUserInterfaceStyle = ui::UserInterfaceStyle::dark;
  addChild(hosting_);
  auto hosted = hosting_->viewShared();
  hosted->autoresizingMask = ui::Autoresizing::flexibleWidth | ui::Autoresizing::flexibleHeight;
  hosted->setFrame(view()->bounds());
  view()->addSubview(hosted);
  // The library's zoom anchor, on the view and not in the scroll.
  librarySourceView_->backgroundColor = ui::Color::clear();
  librarySourceView_->isUserInteractionEnabled = false;
  librarySourceView_->accessibilityIdentifier = "lumoraFeed.librarySource";
  view()->addSubview(librarySourceView_);
}

void LumoraFeedScreen::viewDidLoad() {
  if (deps_.audioSession) {
    const auto start = std::chrono::steady_clock::now();
    auto set = deps_.audioSession->setCategory("playback", "default", audio::AudioSession::kMixWithOthers);
    if (deps_.print) {
      const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      char elapsed[32];
      std::snprintf(elapsed, sizeof elapsed, "%.3fs", seconds);
      deps_.print(set ? std::string("feed - set to playback in ") + elapsed : "feed - " + set.error().message());
    }
  }
  overrideUserInterfaceStyle = ui::UserInterfaceStyle::dark;
  scrollMask_->stops = {{0, ui::Color::clear()}, {0.1, ui::Color::black()}, {0.85, ui::Color::black()},
                        {1, ui::Color::clear()}};
  view()->layer().mask = scrollMask_;
  if (deps_.cameraRoll) {
    // The strip shows no video button of its own here.
    deps_.cameraRoll->shouldShowVideoButton.send(false);
    deps_.cameraRoll->refreshAuthorizationStatus();
  }
  applyBarInsets();
  feed_->viewDidLoad();
  if (deps_.sceneIsActive) {
    cancellables_.push_back(deps_.sceneIsActive->sink([weak = Weak(self_)](bool active) {
      auto self = weak.lock();
      if (!self) return;
      if (active) {
        (*self)->feed_->activateFeed();
      } else {
        (*self)->feed_->deactivateFeed();
      }
    }));
  }
  scheduleRedraw();
}

void LumoraFeedScreen::viewDidLayoutSubviews() {
  const ui::Rect bounds = view()->bounds();
  librarySourceView_->setFrame({10, bounds.height() - view()->safeAreaInsets().bottom - 30, 20, 20});
  scrollMask_->setFrame({0, 0, bounds.width(), bounds.height()});
  auto& viewport = feed_->sections().viewport();
  if (viewport.viewWidth == bounds.width() && viewport.viewHeight == bounds.height()) return;
  viewport.viewWidth = bounds.width();
  viewport.viewHeight = bounds.height();
  viewport.scrollViewHeight = bounds.height();
  feed_->sections().layoutFeed();
  scheduleRedraw();
}

std::optional<ui::Image> LumoraFeedScreen::tilePicture(const LumoraImage& item) {
  const std::string key = item.imageURL ? *item.imageURL : item.jobId + "_" + std::to_string(item.gridIndex);
  if (auto it = tilePictures_.find(key); it != tilePictures_.end()) return it->second;
  // Placeholders and pictures still being drawn have nothing to load.
  if (item.gridIndex < 0 && !item.imageURL) return std::nullopt;
  if (item.progress < 100 || !tilePicturesAsked_.insert(key).second) return std::nullopt;
  Weak weak = self_;
  deps_.manager->images().loadImage(item, [weak, key](std::optional<ui::Image> picture) {
    auto self = weak.lock();
    if (!self || !picture || !picture->pixels()) return;
    LumoraFeedScreen& screen = **self;
    ui::PixelBuffer small = image::BoundedImageDecoder::downscaled(*picture->pixels(), kTilePictureSize);
    screen.tilePictures_.insert_or_assign(key, ui::Image::fromPixels(std::move(small)));
    screen.tilePictureOrder_.push_back(key);
    // The oldest go first and stay stand-ins: loading them again could
    // push out others in turn without end.
    while (screen.tilePictureOrder_.size() > kTilePictureLimit) {
      screen.tilePictures_.erase(screen.tilePictureOrder_.front());
      screen.tilePictureOrder_.erase(screen.tilePictureOrder_.begin());
    }
    screen.scheduleRedraw();
  });
  return std::nullopt;
}

void LumoraFeedScreen::scheduleRedraw() {
  if (redrawPending_) return;
  redrawPending_ = true;
  deps_.loop->async([weak = Weak(self_)] {
    if (auto self = weak.lock()) (*self)->redraw();
  });
}

void LumoraFeedScreen::redraw() {
  redrawPending_ = false;
  ++redraws_;
  redraw_->objectWillChange();
}

}  // namespace zorb::imagegen
