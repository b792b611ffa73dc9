/*
 * Builds the feed's screen by joining the app's manager to four parts: the feed controller, the
 * stack of presented screens, the image upload and the image picking. The constructor copies the
 * service tables from the dependencies, fills the slots left empty with closures over the manager
 * or this screen, and builds the parts in that order, since later ones use earlier ones. Closures
 * that need the screen reach it through a weak reference to `self_`, so a late call finds nothing
 * once the screen is gone. Stacked screens are addressed by their index in the chain of presented
 * controllers, and closures here turn an index back into a controller.
 */
#include "app/imagegen/feed/lumora_feed_screen.h"

#include <map>
#include <utility>

#include "app/imagegen/engine/image_generation_manager.h"
#include "app/imagegen/feed/demo_video_wall.h"
#include "app/imagegen/feed/image_picker_container_view_controller.h"
#include "app/imagegen/feed/lumora_camera_roll_view_model.h"
#include "app/imagegen/feed/lumora_feed_screen_redraw.h"
#include "app/imagegen/feed/lumora_feed_screen_view.h"
#include "app/imagegen/feed/manager_feed_engine.h"
#include "platform/permissions/permission_store.h"
#include "platform/runtime/task_handle.h"
#include "platform/ui/declarative/scroll_view_proxy.h"
#include "platform/ui/declarative/system_version.h"
#include "platform/ui/views/gradient_view.h"
#include "platform/ui/views/image_picker_controller.h"
#include "platform/ui/views/window.h"

namespace zorb::imagegen {

namespace {

// The first view under `root` (itself included) with `identifier`.
std::shared_ptr<ui::View> findView(const std::shared_ptr<ui::View>& root, const std::string& identifier) {
  if (!root) return nullptr;
  if (root->accessibilityIdentifier() == identifier) return root;
  for (const auto& sub : root->subviews()) {
    // Depth first: a match deep inside an earlier subview wins over a match that is a later direct
    // subview.
    if (auto found = findView(sub, identifier)) return found;
  }
  return nullptr;
}
using LoadImage = decltype(LumoraInitialFeed::Services::loadImage);

// The parameters are taken by value because the coroutine outlives the call that starts it;
// references could dangle while it waits for the picture.
runtime::Task<std::optional<ui::Image>> loadThenRedraw(LoadImage inner, runtime::MainLoop* loop,
                                                       std::weak_ptr<LumoraFeedScreen*> weak, LumoraImage item) {
  // The redraw is queued whether a picture came or not, so an image that failed to load also gets
  // a fresh draw. It goes through the loop instead of being called here, which lets this coroutine
  // hand the picture back to its awaiter.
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

// `manager` and `loop` are dereferenced without a check, so both must be set and must outlive the
// closures that capture them as raw pointers. `engine_` is made from `deps_`, so the class must
// declare `deps_` before it: members are initialised in declaration order, not in the order
// written here.
LumoraFeedScreen::LumoraFeedScreen(LumoraFeedScreenDependencies dependencies)
    : deps_(std::move(dependencies)),
      engine_(std::make_unique<ManagerFeedEngine>(*deps_.manager, deps_.assetsServer)),
      librarySourceView_(std::make_shared<ui::View>()),
      scrollMask_(std::make_shared<ui::GradientView>()),
      redraw_(std::make_shared<Redraw>()),
      scroller_(std::make_shared<ui::ScrollViewProxy>()),
      self_(std::make_shared<LumoraFeedScreen*>(this)) {
  ImageGenerationManager* manager = deps_.manager;
  runtime::MainLoop* loop = deps_.loop;
  // `self_` owns a small cell that holds this screen's address, and the closures keep weak
  // references to that cell. A successful lock keeps the cell alive, not the screen, so a closure
  // must not hold on to the raw pointer past its own call.
  Weak weak = self_;
  // Turns a line printer into a change signal: the line goes to `inner` if there is one, and a
  // redraw is scheduled in either case. An empty `inner` is therefore allowed and still gives
  // redraws.
  auto redrawAfter = [weak](std::function<void(std::string_view)> inner) {
    return [weak, inner](std::string_view line) {
      if (inner) inner(line);
      if (auto self = weak.lock()) (*self)->scheduleRedraw();
    };
  };

  // A page of the initial feed changes the sections after its answer comes:
  // the screen draws again once the answer has been handled.
  LumoraInitialFeed::Services initial = engine_->initialFeedServices({}, [loop, weak] {
    loop->async([weak] {
      if (auto self = weak.lock()) (*self)->redraw();
    });
  });
  initial.isSignedIn = deps_.isSignedIn;
  // The capture copies the engine's loader before the slot is overwritten. A lambda that read
  // `initial.loadImage` at call time would find itself there and recurse.
  initial.loadImage = [inner = initial.loadImage, loop, weak](LumoraImage item) {
    return loadThenRedraw(inner, loop, weak, std::move(item));
  };
  initial.previews = &manager->initialFeedPreviewURLs();
  initial.gate = deps_.gate;
  // The slot stays empty when there is no recorder. A wrapper around an empty function would look
  // usable to the code that tests the slot and would throw when called.
  if (deps_.record) {
    initial.record = [record = deps_.record](std::string name, LumoraInitialFeed::Properties properties) {
      record(std::move(name), std::nullopt, std::move(properties));
    };
  }
  // The initial feed's printed lines double as redraw triggers; the feed controller's own `print`
  // slot below gets the plain printer.
  initial.print = redrawAfter(deps_.print);

  // A copy, so `deps_.services` keeps what was handed in. `makeStack` relies on that when it calls
  // the original `setBars`.
  LumoraFeedViewController::Services s = deps_.services;
  // Sets a slot only if it is empty, so a service handed in by the caller wins over the default.
  // If the default is itself an empty function, as `deps_.gate` may be, the slot stays empty.
  auto fill = [](auto& slot, auto value) {
    if (!slot) slot = std::move(value);
  };
  auto* page = deps_.page;
  if (!s.sectionViews) s.sectionViews = deps_.sectionViews;
  // A missing page subject reads as `SidebarLayout::none`.
  fill(s.shownPage, [page] { return page ? page->value() : SidebarLayout::none; });
  fill(s.connectWebsocket, [manager] { manager->connectWebsocket(); });
  fill(s.startConnectionIfNotConnected, [manager] { manager->speechRecognizer().startConnectionIfNotConnected(); });
  fill(s.finishWebsocket, [manager] { manager->speechRecognizer().disconnect(); });
  fill(s.stopAudioEngine, [manager] { manager->stopAudioEngine(); });
  fill(s.forceStopSpeaking, [manager] { manager->signals().forceStopSpeaking().send({}); });
  // The refresh is detached: no handle is kept in the screen, in contrast to single uploads, whose
  // handles go into `uploads_`.
  fill(s.refreshSavedPosts, [manager, loop](double minimumInterval) {
    runtime::spawnDetached(*loop, manager->posts().refreshSavedPosts(minimumInterval));
  });
  fill(s.reloadSavedPosts, [manager, loop] { runtime::spawnDetached(*loop, manager->posts().reloadSavedPosts()); });
  fill(s.configDouble, deps_.configDouble);
  fill(s.gate, deps_.gate);
  fill(s.record, deps_.record);
  fill(s.log, deps_.log);
  fill(s.print, deps_.print);
  fill(s.isEditingPrompt, [manager] { return manager->signals().isEditingPrompt().value(); });
  // The flag is cleared here as well as asking the input to stop, so `isEditingPrompt` above
  // already answers false when this returns.
  fill(s.endEditing, [manager] {
    manager->signals().forceStopEditing().send({});
    manager->signals().isEditingPrompt().send(false);
  });
  fill(s.setInputFocused, [manager](bool focused) { manager->signals().setInputFocused().send(focused); });
  fill(s.showErrorMessage,
       [manager](const LumoraToastMessage& toast) { manager->signals().showErrorMessage().send(toast); });
  fill(s.removeUtterance, [manager] { manager->signals().removeUtterance().send({}); });
  fill(s.setLightboxDisplayedImage, [manager](const std::optional<LumoraImage>& image) {
    manager->signals().currentLightboxDisplayedImage().send(image);
  });
  fill(s.isLoading, [manager] { return manager->feed().isLoading.value(); });
  fill(s.setCameraRollInView, [manager](bool inView) { manager->signals().cameraRollViewInView().send(inView); });
  fill(s.cameraRollInView, [manager] { return manager->signals().cameraRollViewInView().value(); });
  fill(s.loadMoreImages, [manager](const LumoraPrompt& prompt) { manager->feed().loadMoreImages(prompt); });
  fill(s.showInputView, [manager](bool shown) { manager->signals().showInputView().send(shown); });
  // The scroll is only requested here; the redraw scheduled after it brings the layout that can
  // carry it out. The id must come from `feedSectionScrollID`, the same mapping the drawn sections
  // have to use.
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
  // Looks at the front of the chain, the screen the feed itself presents, and not at the topmost
  // one. With nothing presented the answer is false.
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
  // Assigned rather than filled, because the upload button's signal has to be sent even when a
  // shell callback was handed in. The capture takes that callback out of the slot before the
  // assignment replaces it.
  s.setBars = [manager, shell = s.setBars](bool showUpload, bool disablePaging, bool showNavigationBar) {
    manager->signals().showUploadImageButton().send(showUpload);
    if (shell) shell(showUpload, disablePaging, showNavigationBar);
  };

  // `stack_`, `upload_` and `picking_` do not exist yet at this point, so a service that reaches
  // them, such as `openLightbox`, must not be called while the feed is being constructed.
  feed_ = std::make_unique<LumoraFeedViewController>(*loop, *engine_, std::move(initial), std::move(s));
  makeStack();

  LumoraImageUpload::Services u = deps_.upload;
  ManagerFeedEngine* engine = engine_.get();
  fill(u.assetsServer, deps_.assetsServer);
  // The reference return type is spelled out because a lambda would otherwise deduce a copy of the
  // map, and ids the upload adds would never reach the engine.
  fill(u.photoAssetIDToLumoraImage, [engine]() -> std::map<std::string, LumoraImage>& {
    return engine->photoAssetIDToLumoraImage();
  });
  // Any state other than `connected` counts as not connected.
  fill(u.isConnected, [manager] { return manager->feed().isConnected.value() == ImageGenerationConnectionState::connected; });
  fill(u.showErrorMessage,
       [manager](const LumoraToastMessage& toast) { manager->signals().showErrorMessage().send(toast); });
  fill(u.setLightboxDisplayedImage,
       [manager](const LumoraImage& image) { manager->signals().currentLightboxDisplayedImage().send(image); });
  if (!u.record && deps_.record) {
    u.record = [record = deps_.record](std::string name, std::map<std::string, std::optional<std::string>> properties) {
      record(std::move(name), std::nullopt, std::move(properties));
    };
  }
  fill(u.print, deps_.print);
  // `false` is the flag for a video, the same argument that `didSave` in `lightboxAnswers` passes
  // on.
  fill(u.saveImage, [manager](const LumoraImage& item) { manager->posts().saveImage(item, false); });
  fill(u.makeVideo, [manager](const LumoraImage& item, const std::string& source) {
    manager->turns().makeVideo(item, "", std::nullopt, source);
  });
  // An upload shows in the stacked lightbox, above the topmost stacked
  // screen that hears lightboxes.
  fill(u.openLightbox, [weak](const LumoraImage& item, const std::string& source) -> std::shared_ptr<UploadLightbox> {
    auto self = weak.lock();
    // Leaves early without a lightbox factory, since nothing would be presented and the walk to
    // the top below would end at some older screen.
    if (!self || !(*self)->deps_.stacked.makeLightbox) return nullptr;
    LumoraFeedScreen& screen = **self;
    const auto chain = screen.presentedChain();
    // Ends as the index of the last screen whose kind is not `other`. With the kinds
    // lightbox-aware, lightbox-aware, `other`, the loop sets 0, then 1, and skips 2, so the
    // delegate is 1. An empty chain, or one made up of `other`, leaves it unset.
    std::optional<std::size_t> delegate;
    for (std::size_t i = 0; i < chain.size(); ++i) {
      if (chain[i].kind != LumoraFeedStack::Presented::Kind::other) delegate = i;
    }
    screen.stack_->openLightbox(item, source, delegate);
    // After the request, the topmost screen is taken to be the new lightbox, which relies on
    // presenting to link it into the chain at once. The cast gives null if the top is not an
    // `UploadLightbox`; otherwise the caller shares ownership of it.
    ui::ViewController* top = screen.presentedViewController();
    while (top && top->presentedViewController()) top = top->presentedViewController();
    return top ? std::dynamic_pointer_cast<UploadLightbox>(top->shared_from_this()) : nullptr;
  });
  fill(u.topmostLightbox, [weak]() -> UploadLightbox* {
    auto self = weak.lock();
    if (!self) return nullptr;
    // The walk goes from the feed upwards and overwrites earlier hits, so the highest lightbox is
    // returned even when a screen of another type lies above it. The pointer does not own the
    // lightbox.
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
      // `allowMultiUpload` asks the gate whenever it is called instead of fixing the answer now;
      // without a gate it is false.
      auto picker = ImagePickerContainerViewController::make(
          *loop, roll->pool(),
          {.allowMultiUpload = [gate] { return gate && gate("ios_lumora_allow_multi_upload"); },
           .loadImage = [roll](const std::string& id) { return roll->fullSizeImageNow(id); },
           .dismiss = {}});
      // Both answers are attached before the picker is presented, so it is never on screen without
      // them.
      picker->container().onPickedImages = std::move(picked);
      picker->container().onCancel = std::move(cancelled);
      (*self)->present(picker, true);
    };
  }
  // The camera stand-in, when nothing else is handed in: the setting of
  // its availability, the app's camera permission, and the camera picker
  // presented by the feed, whose photo the picking takes.
  if (deps_.cameraAvailable && !p.cameraAvailable) p.cameraAvailable = deps_.cameraAvailable;
  // Each of the three permission slots is tested on its own, so a caller can replace one and keep
  // the defaults for the others. Without a store they stay as handed in.
  if (permissions::PermissionStore* store = deps_.permissions) {
    if (!p.cameraAuthorization) {
      p.cameraAuthorization = [store] {
        // There is no default case; a value outside the four listed statuses falls through to
        // `unknown` below.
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
      // The closure below is stored in the camera itself. Capturing the shared pointer there would
      // make the camera own itself and never be freed.
      std::weak_ptr<ui::ImagePickerController> weakCamera = camera;
      // The camera starts to go away before the photo is handed over, so that whatever the picking
      // does next is not asked for ahead of the dismissal. `picking_` is looked up at this moment,
      // because it is built only after this closure.
      camera->didFinishPicking = [weak, weakCamera](const ui::Image& photo) {
        if (auto c = weakCamera.lock()) c->dismiss(true);
        if (auto self = weak.lock()) (*self)->picking_->didFinishPickingMedia(photo);
      };
      (*self)->present(camera, true);
    };
  }
  // A presenter counts as available only when the feed's view is loaded and sits in a window; the
  // loaded check comes first so that `view()` is not asked before then.
  if (!p.hasPresenter) {
    p.hasPresenter = [weak] {
      auto self = weak.lock();
      return self && (*self)->isViewLoaded() && (*self)->view()->window();
    };
  }
  // Borrowed from `upload_`, which must live as long as the picking that calls through it.
  LumoraImageUpload* upload = upload_.get();
  fill(p.reloadSavedPosts, [manager, loop] { runtime::spawnDetached(*loop, manager->posts().reloadSavedPosts()); });
  // The lock comes before `upload` is touched, because that object belongs to the screen. The
  // handle of the running upload is stored in the screen too.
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
  // Comes last, when the feed, stack, upload and picking all exist and a subscription may reach
  // any of them.
  setUpSubscriptions();
}

// Defined here, where the included headers complete the types that the screen holds through
// `std::unique_ptr`; deleting them needs the full types.
LumoraFeedScreen::~LumoraFeedScreen() = default;

// Lists the screens from the one the feed presents up to the topmost. Every controller adds
// exactly one entry, a default one if there is no `describe`, so position i in the list is always
// the i-th controller. The delegate and dismiss indices depend on this match.
std::vector<LumoraFeedStack::Presented> LumoraFeedScreen::presentedChain() {
  std::vector<LumoraFeedStack::Presented> chain;
  for (ui::ViewController* c = presentedViewController(); c; c = c->presentedViewController()) {
    chain.push_back(deps_.stacked.describe ? deps_.stacked.describe(*c) : LumoraFeedStack::Presented{});
  }
  return chain;
}

// Saving and unsaving go straight to the manager and work without the screen; `closed` needs the
// feed controller and does nothing once the screen is gone.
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
  // The factories in `deps_.stacked` may return null, in which case nothing is presented and
  // `isLoading` is left alone.
  if (!screen) return;
  screen->modalPresentationStyle =
      fullScreen ? ui::ModalPresentationStyle::fullScreen : ui::ModalPresentationStyle::overCurrentContext;
  // The zoom transition is set from system version 18 on; below that, `zoomSource` is dropped and
  // the screen keeps its usual transition.
  if (ui::SystemVersion::current().isAtLeast(18)) {
    screen->preferredTransition = {ui::ViewController::PreferredTransition::Kind::zoom, std::move(zoomSource)};
  }
  // The completion captures the manager and not the screen. It clears the same `isLoading` value
  // that the feed's `isLoading` service reads.
  ImageGenerationManager* manager = deps_.manager;
  // Presented on the topmost screen of the chain.
  present(std::move(screen), true, [manager] { manager->feed().isLoading.send(false); });
}

void LumoraFeedScreen::makeStack() {
  ImageGenerationManager* manager = deps_.manager;
  Weak weak = self_;
  // Calls the handed-in `setBars` from `deps_.services`, not the wrapped one given to the feed.
  // That is why the upload button's signal is sent here too, once per call.
  auto bars = [weak](bool showUpload, bool disablePaging, bool showNavigationBar) {
    auto self = weak.lock();
    if (!self) return;
    auto& services = (*self)->deps_.services;
    (*self)->deps_.manager->signals().showUploadImageButton().send(showUpload);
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
    // Turns the delegate's index back into a controller. For a chain A, B, C and index 1 the loop
    // reaches B; an index past the end leaves the delegate null.
    if (request.delegate) {
      std::size_t index = 0;
      for (ui::ViewController* c = screen.presentedViewController(); c; c = c->presentedViewController(), ++index) {
        if (index == *request.delegate) delegate = c;
      }
    }
    // The zoom starts from the tile that shows the item, found when asked.
    const std::string tile = feedTileIdentifier(request.item);
    // Holds the tile's identifier instead of its view, so a redraw that replaces the tile does not
    // leave a stale view behind. It returns null when the tile is no longer in the feed.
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
    // Closing the library also brings the input view back, which closing a lightbox through
    // `lightboxAnswers` does not do.
    FeedLibraryAnswers answers{.closed = [weak] {
      auto self = weak.lock();
      if (!self) return;
      (*self)->feed_->restoreFeedAfterLightbox();
      (*self)->deps_.manager->signals().showInputView().send(true);
    }};
    // Held weakly, so the library's transition does not keep the source view alive after the
    // screen has let go of it.
    std::weak_ptr<ui::View> anchor = screen.librarySourceView_;
    screen.presentStacked(screen.deps_.stacked.makeLibrary(std::move(answers)), fullScreen,
                          [anchor] { return anchor.lock(); });
  };
  s.dismiss = [weak](std::size_t index) {
    auto self = weak.lock();
    if (!self) return;
    ui::ViewController* target = (*self)->presentedViewController();
    // Index 0 is the screen the feed presents. For A, B, C and index 1 one step leads to B; C is
    // then removed without animation and B with it, leaving A. An index past the end runs into
    // null and nothing is dismissed.
    for (std::size_t i = 0; target && i < index; ++i) target = target->presentedViewController();
    if (!target) return;
    // What it presents goes at once, then the screen itself, animated.
    if (target->presentedViewController()) target->dismiss(false);
    target->dismiss(true);
  };
  s.gate = deps_.gate;
  s.setInputFocused = [manager](bool focused) { manager->signals().setInputFocused().send(focused); };
  s.pauseAllVideos = [weak] {
    if (auto self = weak.lock()) (*self)->feed_->pauseAllVideos();
  };
  s.setBars = bars;
  s.setLightboxDisplayedImage = [manager](const std::optional<LumoraImage>& image) {
    manager->signals().currentLightboxDisplayedImage().send(image);
  };
  s.restoreFeedAfterLightbox = [weak] {
    if (auto self = weak.lock()) (*self)->feed_->restoreFeedAfterLightbox();
  };
  if (deps_.record) {
    s.record = [record = deps_.record](std::string name, std::map<std::string, std::optional<std::string>> properties) {
      record(std::move(name), std::nullopt, std::move(properties));
    };
  }
  stack_ = std::make_unique<LumoraFeedStack>(*engine_, std::move(s));
}

}  // namespace zorb::imagegen
