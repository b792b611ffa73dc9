// LumoraFeedScreen's subscriptions: the engine's subjects, the shown page,
// the store's video results, the scene, the bars' heights and the
// camera-roll strip's model.
#include "app/imagegen/feed/lumora_feed_screen.h"

#include <map>
#include <utility>

#include "app/chat/conversations_manager.h"
#include "app/imagegen/engine/image_generation_manager.h"
#include "app/imagegen/feed/demo_video_wall.h"
#include "app/imagegen/feed/lumora_camera_roll_view_model.h"
#include "platform/runtime/passthrough_subject.h"
#include "platform/runtime/task_handle.h"
#include "platform/ui/views/photos_picker_controller.h"
#include "platform/ui/views/window.h"

namespace zorb::imagegen {

// `self_` must be set before this runs, because the sinks find the screen through it. It holds the
// screen's address, so `**self` is the screen, and a handler whose lock fails does nothing. The
// engine is borrowed and captured as a plain pointer where needed.
void LumoraFeedScreen::setUpSubscriptions() {
  ImageGenerationManager& manager = *deps_.manager;
  Weak weak = self_;
  // Runs `action` on the screen, if it is still there, and draws again.
  auto on = [weak](auto action) {
    // The generic parameter lets one wrapper serve subjects of different value types. The action
    // runs first, so the redraw it schedules shows the changed state.
    return [weak, action](const auto& value) {
      auto self = weak.lock();
      if (!self) return;
      action(**self, value);
      (*self)->scheduleRedraw();
    };
  };
  if (deps_.page) {
    // Starts empty, so the first page gets through; after that the same page sent twice reaches
    // the feed once.
    auto last = std::make_shared<std::optional<SidebarLayout>>();
    cancellables_.push_back(deps_.page->sink([weak, last](SidebarLayout layout) {
      if (*last == layout) return;
      *last = layout;
      // Not wrapped in `on`: a page change goes to the feed without scheduling a redraw here.
      if (auto self = weak.lock()) (*self)->feed_->handlePageChange(layout);
    }));
  }
  // From here on the sinks follow one pattern: a value from the engine changes the feed's
  // sections, and the wrapper schedules the drawing. Several values in one turn of the loop
  // therefore cost a single redraw.
  cancellables_.push_back(manager.signals().clearAll().sink(
      on([](LumoraFeedScreen& s, std::monostate) { s.feed_->sections().clearFeed(); })));
  cancellables_.push_back(manager.feed().updateImageSections.sink(
      on([](LumoraFeedScreen& s, const LumoraImageSection& section) { s.feed_->sections().applyImageSection(section); })));
  cancellables_.push_back(manager.feed().updatePrompts.sink(
      on([](LumoraFeedScreen& s, const LumoraPrompt& prompt) { s.feed_->sections().applyPrompt(prompt); })));
  cancellables_.push_back(manager.signals().forceStopEditing().sink(
      on([](LumoraFeedScreen& s, std::monostate) { s.feed_->sections().endPromptEditing(); })));
  cancellables_.push_back(manager.posts().savedPostsUpdated.sink(on([](LumoraFeedScreen& s, const std::vector<LumoraPost>& saved) {
    s.feed_->sections().syncLikesWithSavedPosts(saved);
  })));
  cancellables_.push_back(manager.placement().updateImages.sink(
      on([](LumoraFeedScreen& s, const LumoraImage& update) { s.feed_->sections().applyImageUpdate(update); })));
  cancellables_.push_back(manager.signals().deleteRequestIDSection().sink(
      on([](LumoraFeedScreen& s, const std::string& requestID) { s.feed_->sections().removeSection(requestID); })));
  cancellables_.push_back(manager.signals().scrollToRequestID().sink(
      on([](LumoraFeedScreen& s, const std::string& requestID) { s.feed_->sections().scrollToRequest(requestID); })));
  cancellables_.push_back(manager.signals().reloadData().sink(on([](LumoraFeedScreen& s, std::monostate) {
    s.tilePictures_.clear();
    s.tilePictureOrder_.clear();
    s.tilePicturesAsked_.clear();
    s.feed_->reloadFeed();
  })));
  // The stacked screens: the library, the way back and shared posts.
  cancellables_.push_back(
      manager.signals().showGallery().sink(on([](LumoraFeedScreen& s, std::monostate) { s.stack_->openGallery(); })));
  cancellables_.push_back(manager.signals().dismissToFeed().sink(
      on([](LumoraFeedScreen& s, std::monostate) { s.stack_->returnToFeed(); })));
  cancellables_.push_back(manager.signals().sharedMediaPost().sink(
      on([](LumoraFeedScreen& s, const LumoraImage& item) { s.stack_->openSharedMediaPost(item); })));
  // The chat's and the app's subjects: store results, scene, bar insets.
  ImageGenerationManager* engine = &manager;
  // Results of the store's turns are matched to tiles by the sections, from the identifiers passed
  // along; the screen keeps none of them itself.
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
    // Also without the wrapper: the return to the foreground resumes the requests but schedules no
    // redraw of its own.
    cancellables_.push_back(deps_.sceneDidBecomeActive->sink([weak, engine](std::monostate) {
      auto self = weak.lock();
      if (!self) return;
      if ((*self)->deps_.print) (*self)->deps_.print("Reconnecting video requests after coming back from background");
      engine->turns().reconnectPendingVideoRequests();
    }));
  }
  // The bars' heights become the view's extra safe area (the other edges
  // kept), so the feed's content starts under the top bar and ends above
  // the toolbar.
  auto inset = [weak](bool top) {
    return [weak, top](const std::optional<ui::Size>& size) {
      auto self = weak.lock();
      // A bar that reports no size leaves the last height in place, so the content doesn't jump
      // when a measurement is missing.
      if (!self || !size) return;
      LumoraFeedScreen& screen = **self;
      (top ? screen.barInsets_.top : screen.barInsets_.bottom) = size->height;
      // Before the view is loaded this changes nothing on screen; the height waits in `barInsets_`
      // for viewDidLoad.
      screen.applyBarInsets();
    };
  };
  if (deps_.navigationBarSize) cancellables_.push_back(deps_.navigationBarSize->sink(inset(true)));
  if (deps_.toolbarSize) cancellables_.push_back(deps_.toolbarSize->sink(inset(false)));
  if (deps_.cameraRoll) followCameraRoll(*deps_.cameraRoll);
  // Picking and uploading need the chat service's upload.
  if (!deps_.upload.hasUploadFile()) return;
  // Reached only when an upload function is given. A subscription that doesn't depend on uploading
  // belongs above the return, or it would be missing without one.
  cancellables_.push_back(manager.signals().showUploadImageGallery().sink(
      on([](LumoraFeedScreen& s, std::monostate) { s.picking_->presentUploadPicker(); })));
  cancellables_.push_back(
      manager.signals().showCamera().sink(on([](LumoraFeedScreen& s, std::monostate) { s.picking_->openCamera(); })));
  cancellables_.push_back(manager.signals().uploadImageRequested().sink(
      on([](LumoraFeedScreen& s, const std::pair<ui::Image, std::string>& request) {
        s.picking_->uploadRequestedImage(request.first, request.second);
      })));
}

// The handlers capture `roll` by reference, so the model must outlive these subscriptions. The
// strip sends what was pressed on the model's subjects, and this is where it takes effect:
// analytics, the engine's requests, uploads and the limited-library picker.
void LumoraFeedScreen::followCameraRoll(LumoraCameraRollViewModel& roll) {
  ImageGenerationManager* manager = deps_.manager;
  runtime::MainLoop* loop = deps_.loop;
  Weak weak = self_;
  // A copy, so that the counting handlers need not look up the screen. It may be empty, hence the
  // test before each call.
  auto record = deps_.record;
  // An analytics event for each value, with fixed properties.
  auto counted = [record](std::string name, std::map<std::string, std::optional<std::string>> properties = {}) {
    // Name and properties are copied into the handler, which ignores the value it gets: the event
    // says that something happened, not what was sent.
    return [record, name, properties](const auto&) {
      if (record) record(name, std::nullopt, properties);
    };
  };
  // The strip draws again as its access and photos change; access granted
  // loads the newest photos.
  cancellables_.push_back(roll.authorizationStatus.sink([weak, &roll](photos::PhotoAuthorizationStatus status) {
    auto self = weak.lock();
    if (!self) return;
    // The photos come in through the sink on `photos` below, which draws again; the redraw
    // scheduled here already shows the new access.
    if (photos::allowsAccess(status)) roll.loadPhotos(LumoraCameraRollViewModel::kStripFetchLimit, {});
    (*self)->scheduleRedraw();
  }));
  cancellables_.push_back(roll.photos.sink([weak](const std::optional<std::vector<PhotoAsset>>&) {
    if (auto self = weak.lock()) (*self)->scheduleRedraw();
  }));
  // An unchanged height is filtered out, so a layout that reports the same height again doesn't
  // lead to another layout.
  cancellables_.push_back(roll.contentHeight.removeDuplicates().sink([weak](const std::optional<double>&) {
    auto self = weak.lock();
    if (!self) return;
    (*self)->feed_->sections().layoutFeed();
    (*self)->scheduleRedraw();
  }));
  cancellables_.push_back(roll.pressedSeeAllPhotos.sink([record, manager](std::monostate) {
    if (record) record("image_feed_camera_roll_pressed_all_photos", std::nullopt, {});
    // Opens the same picker as the engine's own request. The sink that answers it exists only with
    // an upload function.
    manager->signals().showUploadImageGallery().send({});
  }));
  cancellables_.push_back(roll.pressedPhotoAsset.sink([record, manager, loop, weak, &roll](const PhotoAsset& asset) {
    if (record) record("image_feed_camera_roll_pressed_photo_asset", std::nullopt, {});
    // Copied because `asset` is a reference that may be gone by the time the picture arrives.
    const std::string id = asset.id();
    roll.requestFullSizeImage(asset, [manager, loop, weak, id](std::optional<ui::Image> picture) {
      // The toast goes through the engine and not the screen, so a failed fetch is reported even
      // if the screen has gone in the meantime.
      if (!picture) {
        LumoraToastMessage toast;
        toast.message = "Could not fetch image";
        manager->signals().showErrorMessage().send(toast);
        return;
      }
      auto self = weak.lock();
      // Checked here as well, since the strip is followed with or without an upload function;
      // without one the tap is counted and the picture fetched, but nothing is uploaded.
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
    // The picker is presented from this screen, which has to be in a window for that. Otherwise
    // the press is only counted.
    if (!self || !(*self)->isViewLoaded() || !(*self)->view()->window()) return;
    auto picker = std::make_shared<ui::PhotosPickerController>();
    picker->filter = ui::PhotosPickerController::Filter::any;
    picker->selectionLimit = 0;
    picker->didFinishPicking = [&roll](const std::vector<std::string>& ids) {
      // Closing the picker without a choice leaves the earlier selection as it was, instead of
      // emptying it.
      if (!ids.empty()) roll.setLimitedSelection(ids);
    };
    (*self)->present(picker, true);
  }));
  // The remote configuration's make-video label and icon.
  if (deps_.makeVideoButtonText) {
    // Passed straight on to the model, an empty value included, so a label that is withdrawn is
    // withdrawn there too.
    cancellables_.push_back(deps_.makeVideoButtonText->sink(
        [&roll](const std::optional<std::string>& text) { roll.videoButtonText.send(text); }));
  }
  if (deps_.makeVideoIcon) {
    cancellables_.push_back(deps_.makeVideoIcon->sink(
        [&roll](const std::optional<std::string>& icon) { roll.videoButtonIcon.send(icon); }));
  }
  // One row for each gate: its two subjects and the name its events carry. The table is needed
  // only during the loop, since the handlers get copies of the name and pointers into the model. A
  // press on the minimal gate, for example, records the continue event with `gate_presentation`
  // set to "minimal_text_only".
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
  // Ignores the value it is called with and reads the conditions afresh, so a change in any of
  // them can use the same handler. It relies on each subject already holding its new value when it
  // calls.
  auto animate = [weak, manager, last, &roll](const auto&) {
    auto self = weak.lock();
    if (!self) return;
    const LumoraFeedScreenDependencies& d = (*self)->deps_;
    // The two optional subjects count differently when missing: no scene means active, but no page
    // means no playing. With the feed in front and the strip in view, opening a lightbox turns the
    // value false, and closing it turns it true again.
    const bool value = (!d.sceneIsActive || d.sceneIsActive->value()) && d.page &&
                       d.page->value() == SidebarLayout::lumora &&
                       !manager->signals().currentLightboxDisplayedImage().value() &&
                       manager->signals().cameraRollViewInView().value();
    if (*last == value) return;
    *last = value;
    // Sent after `last` is updated, so if the send leads back here the value counts as unchanged
    // and the handler stops.
    roll.shouldAnimateVideo.send(value);
  };
  // Subscribed ahead of the sinks below, so that a value they send straight away is not missed.
  // The wish is kept in `wallAnimates_` even when there is no wall yet.
  cancellables_.push_back(roll.shouldAnimateVideo.sink([weak](bool animate) {
    auto self = weak.lock();
    if (!self) return;
    (*self)->wallAnimates_ = animate;
    (*self)->animateWall();
  }));
  if (deps_.sceneIsActive) cancellables_.push_back(deps_.sceneIsActive->sink(animate));
  if (deps_.page) cancellables_.push_back(deps_.page->sink(animate));
  // These two subjects belong to the engine and are there in any case, unlike the scene and the
  // page above.
  cancellables_.push_back(manager->signals().currentLightboxDisplayedImage().sink(animate));
  cancellables_.push_back(manager->signals().cameraRollViewInView().sink(animate));
}

}  // namespace zorb::imagegen
