#include "app/imagegen/feed/lumora_feed_screen.h"

#include <utility>

#include "app/chat/conversations_manager.h"
#include "platform/runtime/task_handle.h"
#include "platform/ui/declarative/node_impl.h"

namespace zorb::imagegen {

using namespace ui::nodes;

namespace {

using Weak = std::weak_ptr<LumoraFeedScreen*>;
using ListPosts = decltype(LumoraInitialFeed::Services::listMediaPosts);
using LoadImage = decltype(LumoraInitialFeed::Services::loadImage);

// A page of the initial feed changes the sections after its answer comes:
// the screen draws again once the answer has been handled.
runtime::Task<backend::CallOutcome<LumoraInitialFeed::Page>> listThenRedraw(ListPosts inner, runtime::MainLoop* loop,
                                                                           Weak weak, std::int32_t size,
                                                                           std::optional<std::string> cursor,
                                                                           zorb_api::ListMediaPostsFilter filter) {
  auto outcome = co_await inner(size, std::move(cursor), std::move(filter));
  loop->async([weak] {
    if (auto self = weak.lock()) (*self)->redraw();
  });
  co_return outcome;
}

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

  LumoraInitialFeed::Services initial = engine_.initialFeedServices({});
  initial.isSignedIn = deps_.isSignedIn;
  initial.listMediaPosts = [inner = initial.listMediaPosts, loop, weak](std::int32_t size,
                                                                        std::optional<std::string> cursor,
                                                                        zorb_api::ListMediaPostsFilter filter) {
    return listThenRedraw(inner, loop, weak, size, std::move(cursor), std::move(filter));
  };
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

  feed_ = std::make_unique<LumoraFeedViewController>(*loop, engine_, std::move(initial), std::move(s));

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
  upload_ = std::make_unique<LumoraImageUpload>(*loop, std::move(u));

  LumoraImagePicking::Services p = deps_.picking;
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
  setUpSubscriptions();
}

LumoraFeedScreen::~LumoraFeedScreen() = default;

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
  cancellables_.push_back(manager.reloadData.sink(on([](LumoraFeedScreen& s, std::monostate) { s.feed_->reloadFeed(); })));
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
  if (!deps_.upload.uploadFile) return;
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
      if (!self || !(*self)->deps_.upload.uploadFile) return;
      LumoraFeedScreen& screen = **self;
      screen.uploads_.push_back(
          runtime::spawn(*loop, screen.upload_->uploadImage(std::move(*picture), id, true, "zorb_ios_tapped_photo")));
    });
  }));
  cancellables_.push_back(
      roll.pressedPhotoAssetVideoButton.sink(counted("image_feed_camera_roll_pressed_photo_asset_video_button")));
  cancellables_.push_back(roll.manageLimitedAccess.sink(counted("image_feed_camera_roll_pressed_manage_limited_access")));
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
  if (deps_.sceneIsActive) cancellables_.push_back(deps_.sceneIsActive->sink(animate));
  if (deps_.page) cancellables_.push_back(deps_.page->sink(animate));
  cancellables_.push_back(manager->currentLightboxDisplayedImage.sink(animate));
  cancellables_.push_back(manager->cameraRollViewInView.sink(animate));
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
    const FeedStripLook strip = deps.strip ? deps.strip() : FeedStripLook{};
    const bool narrow = deps.gate && deps.gate(LumoraFeedSections::kNarrowContentGate);
    return lumoraFeedScreenView(screen.feed_->sections(), screen.feed_->initialFeed().indicators(), strip, narrow)
        .accessibilityIdentifier("lumoraFeed");
  }));
  hosting_->overrideUserInterfaceStyle = ui::UserInterfaceStyle::dark;
  addChild(hosting_);
  auto hosted = hosting_->viewShared();
  hosted->autoresizingMask = ui::Autoresizing::flexibleWidth | ui::Autoresizing::flexibleHeight;
  hosted->setFrame(view()->bounds());
  view()->addSubview(hosted);
}

void LumoraFeedScreen::viewDidLoad() {
  overrideUserInterfaceStyle = ui::UserInterfaceStyle::dark;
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
  auto& viewport = feed_->sections().viewport();
  if (viewport.viewWidth == bounds.width() && viewport.viewHeight == bounds.height()) return;
  viewport.viewWidth = bounds.width();
  viewport.viewHeight = bounds.height();
  viewport.scrollViewHeight = bounds.height();
  feed_->sections().layoutFeed();
  scheduleRedraw();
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
