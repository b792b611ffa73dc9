/*
 * Reads and drives the app's picture side: the tiles, the stack of lightbox viewers, the photo
 * picker, the camera and the image generation feed. Screens are found by walking what is presented
 * over the feed's view controller, and viewer actions go to the last viewer found, which is the
 * topmost. Generation state comes from the image engine's manager instead, as copies or as
 * subscriptions that the caller holds. Calls that need a viewer do nothing, or answer null,
 * nullopt or false, when none is up.
 */
#include <algorithm>
#include <memory>
#include <utility>

#include "app/chat/conversations_manager.h"

#include "app/conversation/container/chat_view_controller.h"
#include "app/imagegen/engine/image_generation_manager.h"
#include "app/imagegen/feed/image_picker_container_view_controller.h"
#include "app/imagegen/library/custom_video_button.h"
#include "app/imagegen/library/lumora_image_view.h"
#include "app/imagegen/viewer/lightbox_actions_view.h"
#include "app/imagegen/viewer/lumora_lightbox_view_controller.h"
#include "app/root/driver.h"
#include "app/root/image_engine.h"
#include "platform/image/image_loader.h"
#include "platform/runtime/completion.h"
#include "platform/ui/testing/screen_reach.h"
#include "platform/ui/views/image_picker_controller.h"

namespace zorb::root {

namespace {

using imagegen::LumoraLightboxViewController;

// One conversion for tiles, viewers and finished pictures, so the three report the same fields and
// can be compared with each other.
ShownPicture shownPicture(const imagegen::LumoraImage& image) {
  return ShownPicture{
      .imageURL = image.imageURL, .assetID = image.assetId, .progress = image.progress, .prompt = image.prompt.prompt};
}

// The image page's feed, which presents the viewers and pickers; null
// before the chat screen is made.
ui::ViewController* feed(ZorbApp& app) {
  auto* chat = app.chatScreen();
  return chat ? chat->lumoraFeedViewController() : nullptr;
}

// The cast skips pickers, sheets and other controllers in the presented chain. The chain's order
// is kept, lowest first, and both topViewer and closeTopViewer depend on it.
std::vector<LumoraLightboxViewController*> viewers(ZorbApp& app) {
  std::vector<LumoraLightboxViewController*> found;
  for (ui::ViewController* c : ui::presentedOver(feed(app))) {
    if (auto* viewer = dynamic_cast<LumoraLightboxViewController*>(c)) found.push_back(viewer);
  }
  return found;
}

LumoraLightboxViewController* topViewer(ZorbApp& app) {
  auto found = viewers(app);
  return found.empty() ? nullptr : found.back();
}

}  // namespace

// Nullopt covers both a view that is not a picture tile and a tile that has no image yet.
std::optional<ShownPicture> tilePicture(const ui::View& view) {
  const auto* tile = dynamic_cast<const imagegen::LumoraImageView*>(&view);
  if (!tile || !tile->image()) return std::nullopt;
  return shownPicture(*tile->image());
}

// Null for a view of another kind, and also for a tile that has no heart view.
ui::View* tileHeart(const ui::View& view) {
  const auto* tile = dynamic_cast<const imagegen::LumoraImageView*>(&view);
  return tile ? tile->heartImageView().get() : nullptr;
}

// Lists the viewers from the lowest to the topmost, so the last entry is the one that the other
// viewer calls act on. Entries are snapshots and do not follow later changes.
std::vector<ShownViewer> shownViewers(ZorbApp& app) {
  std::vector<ShownViewer> shown;
  for (LumoraLightboxViewController* viewer : viewers(app)) {
    const auto& model = *viewer->playback().videoViewModel();
    // A video counts as loaded once a player layer exists, which is separate from whether it is
    // being shown. In the same way a selected track, a video with its own sound and a speaker that
    // is on are three independent flags.
    ShownViewer s{.picture = shownPicture(viewer->image()),
                  .pictureLoaded = viewer->picture().originalUIImage().has_value(),
                  .videoLoaded = viewer->playback().playerLayer() != nullptr,
                  .showingVideo = model.isShowingVideo.value(),
                  .trackSelected = model.selectedAudioURL.value().has_value(),
                  .videoHasSound = model.videoIncludesAudio.value(),
                  .speakerOn = model.speakerOn.value()};
    for (const imagegen::LocalAudio& track : model.localAudioURLs.value()) {
      // Tracks without a local file are left out, so this list can be shorter than the model's,
      // and its positions need not match.
      if (track.localAudioURL) s.trackFiles.push_back(*track.localAudioURL);
    }
    shown.push_back(std::move(s));
  }
  return shown;
}

// Finds the control on the topmost viewer. Null means that there is no viewer, no action bar, or
// that the bar does not have that button at present.
ui::View* viewerButton(ZorbApp& app, ViewerButton button) {
  LumoraLightboxViewController* viewer = topViewer(app);
  if (!viewer) return nullptr;
  // Answered before the bar is looked up, because the back button belongs to the viewer's own
  // views and must be found even when there is no bar.
  if (button == ViewerButton::back) return viewer->views().backButton.get();
  const auto& bar = viewer->actionsView();
  if (!bar) return nullptr;
  switch (button) {
    // Already answered above, and listed so that the switch names each value.
    case ViewerButton::back:
      break;
    case ViewerButton::like:
      return bar->claimButton().get();
    case ViewerButton::save:
      return bar->saveButton().get();
    case ViewerButton::share:
      return bar->shareButton().get();
    case ViewerButton::speech:
      return bar->ttsButton().get();
    // Both video controls sit inside the customize button, which may be absent, so that is tested
    // before going one level deeper.
    case ViewerButton::makeVideo:
      return bar->customizeVideoButton() ? bar->customizeVideoButton()->animateButton().get() : nullptr;
    case ViewerButton::videoModes:
      return bar->customizeVideoButton() ? bar->customizeVideoButton()->animateWithMenuButton().get() : nullptr;
  }
  return nullptr;
}

// The viewer is asked as the presenter, so what goes away is the thing over it. The guard leaves
// the viewer itself alone when nothing is over it.
void dismissOverViewer(ZorbApp& app) {
  LumoraLightboxViewController* viewer = topViewer(app);
  if (viewer && viewer->presentedViewController()) viewer->dismiss(false);
}

// Compares optionals, so a nullopt URL matches saved posts whose image has no URL either. A match
// without a post record is skipped, and when several match, the last one's ID is returned.
std::optional<std::string> savedPostID(ZorbApp& app, const std::optional<std::string>& imageURL) {
  std::optional<std::string> id;
  for (const imagegen::LumoraPost& post : app.imageEngine().manager().posts().savedPosts()) {
    if (post.image.imageURL == imageURL && post.post) id = post.post->id;
  }
  return id;
}

shortvideo::ShortVideoShareSdk& shortVideoKit(ZorbApp& app) { return app.imageEngine().shortVideo(); }

// The container can be up before or without its picker, so both are required.
bool photoPickerShown(ZorbApp& app) {
  auto* container = ui::presentedOfType<imagegen::ImagePickerContainerViewController>(feed(app));
  return container && container->picker();
}

ui::View* photoPickerSelectButton(ZorbApp& app) {
  auto* container = ui::presentedOfType<imagegen::ImagePickerContainerViewController>(feed(app));
  return container ? container->selectOverlayButton().get() : nullptr;
}

// True means that the identifiers were handed to a picker on screen, not that photos were found
// for them. False means that there was no picker to take them.
bool pickPhotos(ZorbApp& app, const std::vector<std::string>& localIdentifiers) {
  auto* container = ui::presentedOfType<imagegen::ImagePickerContainerViewController>(feed(app));
  if (!container || !container->picker()) return false;
  container->picker()->pick(localIdentifiers);
  return true;
}

ui::ImagePickerController* shownCamera(ZorbApp& app) { return ui::presentedOfType<ui::ImagePickerController>(feed(app)); }

// Adds one subscription for each listener that is set, so an empty PictureListeners gives an empty
// set. The caller holds the returned set and ends the listening through it.
runtime::CancellableSet followPictures(ZorbApp& app, PictureListeners listeners) {
  imagegen::ImageGenerationManager& manager = app.imageEngine().manager();
  runtime::CancellableSet heard;
  if (listeners.toast) {
    heard.push_back(manager.signals().showErrorMessage().sink(
        [toast = std::move(listeners.toast)](const std::optional<imagegen::LumoraToastMessage>& message) {
          // A missing or empty message carries nothing to show, so it is not passed on. A listener
          // therefore hears of toasts appearing but not of their being cleared.
          if (!message || message->message.empty()) return;
          using Kind = imagegen::LumoraToastMessage::Kind;
          // Only success and loadingMediaPost count as no failure. A toast without a kind is
          // reported as a failure, and so is a kind added later, unless it is named here.
          const bool failure = !message->kind || (*message->kind != Kind::success && *message->kind != Kind::loadingMediaPost);
          toast(PictureToast{.message = message->message, .failure = failure});
        }));
  }
  if (listeners.connection) {
    heard.push_back(manager.feed().isConnected.sink(
        [connection = std::move(listeners.connection)](imagegen::ImageGenerationConnectionState state) {
          using State = imagegen::ImageGenerationConnectionState;
          // Translates state by state, so listeners depend on FeedConnection alone. A state added
          // to the engine's enum needs its own case here, or the listener is not called for it.
          switch (state) {
            case State::disconnected:
              return connection(FeedConnection::disconnected);
            case State::connecting:
              return connection(FeedConnection::connecting);
            case State::connected:
              return connection(FeedConnection::connected);
            case State::reconnecting:
              return connection(FeedConnection::reconnecting);
          }
        }));
  }
  if (listeners.picture) {
    heard.push_back(manager.placement().updateImages.sink(
        [picture = std::move(listeners.picture)](const imagegen::LumoraImage& image) {
          // The row is the image's section ID and order its place value, passed on as they stand.
          picture(PictureMade{.picture = shownPicture(image), .row = image.sectionId, .order = image.order});
        }));
  }
  return heard;
}

// Streamed videos arrive through the chat store's channels, not through the image manager, so
// there is nothing to follow before the store exists. The callback is then dropped and an empty
// Cancellable returned.
runtime::Cancellable followVideos(ZorbApp& app, std::function<void(const StreamedVideo&)> video) {
  chat::ConversationsManager* store = app.conversations();
  if (!store) return {};
  return store->channels().videoStreamed().sink([video = std::move(video)](const chat::VideoStreamed& v) {
    video(StreamedVideo{.videoURL = v.videoURL, .trackURLs = v.audioURLs, .pictureURL = v.imageReference});
  });
}

// Joins two feeds, received and rejected utterances, into one callback whose flag tells them
// apart. Only the first part of each event, the text, is passed on.
runtime::CancellableSet followUtterances(ZorbApp& app, std::function<void(const std::string& heard, bool accepted)> heard) {
  imagegen::ImageGenerationManager& manager = app.imageEngine().manager();
  // Shared so that both sinks call the same function object. Separate copies would each keep their
  // own state if the callback has any.
  auto shared = std::make_shared<std::function<void(const std::string&, bool)>>(std::move(heard));
  runtime::CancellableSet listening;
  listening.push_back(manager.feed().receivedUtterance.sink([shared](const auto& u) { (*shared)(u.first, true); }));
  listening.push_back(manager.feed().rejectedUtterance.sink([shared](const auto& u) { (*shared)(u.first, false); }));
  return listening;
}

// Builds a copy keyed by request ID, which stays valid while the feed adds or drops requests. A
// std::map sorts by key, so the order says nothing about when a request was made.
std::map<std::string, FeedPrompt> feedRequests(ZorbApp& app) {
  std::map<std::string, FeedPrompt> requests;
  for (const auto& [id, prompt] : app.imageEngine().manager().feed().requestIDToPrompt()) {
    requests.emplace(id, FeedPrompt{.text = prompt.prompt, .localID = prompt.localID});
  }
  return requests;
}

// Nullopt until the feed holds a last prompt.
std::optional<FeedPrompt> lastFeedPrompt(ZorbApp& app) {
  const auto& prompt = app.imageEngine().manager().feed().lastPrompt();
  if (!prompt) return std::nullopt;
  return FeedPrompt{.text = prompt->prompt, .localID = prompt->localID};
}

// Turns the manager's callback into something that can be awaited. The URL is taken by value so
// that it lives in the coroutine's frame until the answer comes, while the app is held by
// reference and must outlive the task.
runtime::Task<std::optional<ui::Image>> loadPicture(ZorbApp& app, std::string url) {
  imagegen::ImageGenerationManager& manager = app.imageEngine().manager();
  auto picture = co_await runtime::awaitCompletion<std::optional<ui::Image>>(
      [&](runtime::Completion<std::optional<ui::Image>> answer) {
        manager.images().loadImageSource(url, [answer](std::optional<ui::Image> p) { answer(std::move(p)); }, 100);
      });
  // A failed load arrives as an empty optional and is passed on as nullopt.
  if (!picture) co_return std::nullopt;
  co_return std::move(*picture);
}

// Zero means either that no load is waiting for its answer or that there is no loader.
std::size_t picturesLoading(const ZorbApp& app) {
  const image::ImageLoader* loader = app.pictures();
  return loader ? loader->loadsUnanswered() : 0;
}

// Collects just the keys, the asset IDs that have an edit conversation, including those whose
// conversation is still empty.
std::vector<std::string> editedPictures(ZorbApp& app) {
  std::vector<std::string> assets;
  for (const auto& [asset, conversation] : app.imageEngine().manager().imageAssetIDToImageEditConversation()) {
    assets.push_back(asset);
  }
  return assets;
}

// Nullopt means that no finished reply is there yet: the asset is unknown, nothing has been said,
// the last message is the user's, or the reply is still being made. An empty list means a finished
// reply whose pictures have no URL.
std::optional<std::vector<std::string>> editReplyPictures(ZorbApp& app, const std::string& assetID) {
  const auto& conversations = app.imageEngine().manager().imageAssetIDToImageEditConversation();
  auto it = conversations.find(assetID);
  if (it == conversations.end() || it->second.messages.empty()) return std::nullopt;
  const auto& reply = it->second.messages.back();
  if (reply.isUser || !reply.isFinished) return std::nullopt;
  std::vector<std::string> urls;
  for (const auto& image : reply.generatedImages) {
    // Pictures without a URL are skipped: a reply with two pictures, one of them lacking a URL,
    // gives one entry.
    if (image.url) urls.push_back(*image.url);
  }
  return urls;
}

// Reads the frames as they are now, so the call has to come after layout to be of use. The prompt
// and the edit conversation are optional, and their fields stay unset when the viewer does not
// show them.
std::optional<ViewerLayout> viewerLayout(ZorbApp& app) {
  LumoraLightboxViewController* viewer = topViewer(app);
  if (!viewer) return std::nullopt;
  ViewerLayout layout{.media = viewer->views().mediaContainer->frame(),
                      .actionBar = viewer->actionsView()->frame(),
                      .scrolledDown = viewer->views().scrollView->contentOffset().y};
  if (const auto& prompt = viewer->prompts().promptView()) layout.prompt = prompt->frame();
  if (const auto& edits = viewer->editConversation().container()) layout.editConversation = edits->frame();
  return layout;
}

ui::View* viewerView(ZorbApp& app) {
  LumoraLightboxViewController* viewer = topViewer(app);
  return viewer ? viewer->view() : nullptr;
}

// Zooms to twice the fitting scale around the middle of the picture area. It reports the scale
// read back afterwards, beside the fitting one, so that a caller can compare the two.
std::optional<ViewerZoom> zoomViewerIn(ZorbApp& app) {
  LumoraLightboxViewController* viewer = topViewer(app);
  if (!viewer) return std::nullopt;
  auto& scroll = *viewer->picture().imageScrollViewController();
  auto& zooming = scroll.scrollView();
  const ui::Rect media = viewer->views().mediaContainer->bounds();
  // Raised before zooming so that the target lies within the limit. With a minimum of 0.5 and a
  // maximum of 0.8 the maximum becomes 1.0, while a maximum already above that is kept. The raised
  // limit stays in place afterwards.
  zooming.maximumZoomScale = std::max(zooming.maximumZoomScale, zooming.minimumZoomScale * 2);
  scroll.zoomToPoint({media.midX(), media.midY()}, zooming.minimumZoomScale * 2, false);
  return ViewerZoom{.zoom = zooming.zoomScale(), .fit = zooming.minimumZoomScale};
}

// The minimum scale is the one that zoomViewerIn reports as fit, so this undoes its zoom but not
// the maximum it may have raised.
void zoomViewerToFit(ZorbApp& app) {
  if (LumoraLightboxViewController* viewer = topViewer(app)) {
    auto& zooming = viewer->picture().imageScrollViewController()->scrollView();
    zooming.setZoomScale(zooming.minimumZoomScale, false);
  }
}

void showViewerVideoProgress(ZorbApp& app, double percent) {
  if (LumoraLightboxViewController* viewer = topViewer(app)) viewer->actionsView()->updateVideoGenerationProgress(true, percent);
}

// Nullopt hides the overlay. An empty string is still a value, so it takes the showing branch.
void showViewerOverlay(ZorbApp& app, const std::optional<std::string>& text) {
  LumoraLightboxViewController* viewer = topViewer(app);
  if (!viewer) return;
  if (text) {
    viewer->showOverlay(*text);
  } else {
    viewer->hideOverlay();
  }
}

void showViewerUploadError(ZorbApp& app, const std::optional<std::string>& message) {
  LumoraLightboxViewController* viewer = topViewer(app);
  if (!viewer) return;
  // Presence decides here as well. The callback handed over with the message is empty, so nothing
  // happens when the error view runs it.
  if (message) {
    viewer->showUploadError(*message, [] {});
  } else {
    viewer->hideUploadError();
  }
}

void presentUnfavoriteSheet(ZorbApp& app) {
  if (LumoraLightboxViewController* viewer = topViewer(app)) viewer->actions().presentUnfavoriteConfirmation(viewer->image());
}

// The result is the sheet's own answer to an interactive dismissal. False can also mean that there
// is no viewer, or that nothing is presented over it.
bool dragAwayOverViewer(ZorbApp& app) {
  LumoraLightboxViewController* viewer = topViewer(app);
  ui::ViewController* sheet = viewer ? viewer->presentedViewController() : nullptr;
  return sheet && sheet->interactiveDismiss();
}

// Works on a copy of the top viewer's image, so the viewer below keeps its own asset ID. The copy
// takes the given ID and is marked as uploaded by the user before it is presented. True means that
// a new lightbox came of it.
bool openEditConversation(ZorbApp& app, const std::string& assetID) {
  LumoraLightboxViewController* viewer = topViewer(app);
  if (!viewer) return false;
  imagegen::LumoraImage edited = viewer->image();
  edited.assetId = assetID;
  edited.overrideIsUserUploaded = true;
  return viewer->navigation().presentLightbox(edited) != nullptr;
}

// The view model is created separately from the viewer, so it is tested first. The canvas counts
// as shown once its size is known.
bool editCanvasShown(ZorbApp& app) {
  LumoraLightboxViewController* viewer = topViewer(app);
  return viewer && viewer->editConversation().viewModel() &&
         viewer->editConversation().viewModel()->canvasSize.value().has_value();
}

// Leaves 200 above the conversation's top edge and never scrolls past the start: a top edge at 900
// scrolls to 700, and one at 150 scrolls to 0.
void scrollToEditConversation(ZorbApp& app) {
  LumoraLightboxViewController* viewer = topViewer(app);
  if (!viewer || !viewer->editConversation().container()) return;
  viewer->views().scrollView->setContentOffset(
      {0, std::max(0.0, viewer->editConversation().container()->frame().minY() - 200)});
}

void closeTopViewer(ZorbApp& app) {
  const auto shown = viewers(app);
  if (shown.empty()) return;
  // A controller is dismissed by the one that it lies over. With three viewers the second is
  // asked, and with a single viewer it is the feed.
  ui::ViewController* under = shown.size() > 1 ? shown[shown.size() - 2] : feed(app);
  under->dismiss(false);
}

}  // namespace zorb::root
