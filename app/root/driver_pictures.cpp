#include <utility>

#include "app/conversation/container/chat_view_controller.h"
#include "app/imagegen/engine/image_generation_manager.h"
#include "app/imagegen/feed/image_picker_container_view_controller.h"
#include "app/imagegen/library/custom_video_button.h"
#include "app/imagegen/library/lumora_image_view.h"
#include "app/imagegen/viewer/lightbox_actions_view.h"
#include "app/imagegen/viewer/lumora_lightbox_view_controller.h"
#include "app/root/driver.h"
#include "app/root/image_engine.h"
#include "platform/ui/testing/screen_reach.h"
#include "platform/ui/views/image_picker_controller.h"

namespace zorb::root {

namespace {

using imagegen::LumoraLightboxViewController;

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

std::optional<ShownPicture> tilePicture(const ui::View& view) {
  const auto* tile = dynamic_cast<const imagegen::LumoraImageView*>(&view);
  if (!tile || !tile->image()) return std::nullopt;
  return shownPicture(*tile->image());
}

ui::View* tileHeart(const ui::View& view) {
  const auto* tile = dynamic_cast<const imagegen::LumoraImageView*>(&view);
  return tile ? tile->heartImageView().get() : nullptr;
}

std::vector<ShownViewer> shownViewers(ZorbApp& app) {
  std::vector<ShownViewer> shown;
  for (LumoraLightboxViewController* viewer : viewers(app)) {
    const auto& model = *viewer->playback().videoViewModel();
    ShownViewer s{.picture = shownPicture(viewer->image()),
                  .pictureLoaded = viewer->picture().originalUIImage().has_value(),
                  .videoLoaded = viewer->playback().playerLayer() != nullptr,
                  .showingVideo = model.isShowingVideo.value(),
                  .trackSelected = model.selectedAudioURL.value().has_value(),
                  .videoHasSound = model.videoIncludesAudio.value(),
                  .speakerOn = model.speakerOn.value(),
                  .presentsScreen = viewer->presentedViewController() != nullptr};
    for (const imagegen::LocalAudio& track : model.localAudioURLs.value()) {
      if (track.localAudioURL) s.trackFiles.push_back(*track.localAudioURL);
    }
    shown.push_back(std::move(s));
  }
  return shown;
}

ui::View* viewerButton(ZorbApp& app, ViewerButton button) {
  LumoraLightboxViewController* viewer = topViewer(app);
  if (!viewer) return nullptr;
  if (button == ViewerButton::back) return viewer->views().backButton.get();
  const auto& bar = viewer->actionsView();
  if (!bar) return nullptr;
  switch (button) {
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
    case ViewerButton::makeVideo:
      return bar->customizeVideoButton() ? bar->customizeVideoButton()->animateButton().get() : nullptr;
    case ViewerButton::videoModes:
      return bar->customizeVideoButton() ? bar->customizeVideoButton()->animateWithMenuButton().get() : nullptr;
  }
  return nullptr;
}

void dismissOverViewer(ZorbApp& app) {
  LumoraLightboxViewController* viewer = topViewer(app);
  if (viewer && viewer->presentedViewController()) viewer->dismiss(false);
}

std::optional<std::string> savedPostID(ZorbApp& app, const std::optional<std::string>& imageURL) {
  std::optional<std::string> id;
  for (const imagegen::LumoraPost& post : app.imageEngine().manager().posts().savedPosts()) {
    if (post.image.imageURL == imageURL && post.post) id = post.post->id;
  }
  return id;
}

shortvideo::ShortVideoShareSdk& shortVideoKit(ZorbApp& app) { return app.imageEngine().shortVideo(); }

bool photoPickerShown(ZorbApp& app) {
  auto* container = ui::presentedOfType<imagegen::ImagePickerContainerViewController>(feed(app));
  return container && container->picker();
}

ui::View* photoPickerSelectButton(ZorbApp& app) {
  auto* container = ui::presentedOfType<imagegen::ImagePickerContainerViewController>(feed(app));
  return container ? container->selectOverlayButton().get() : nullptr;
}

bool pickPhotos(ZorbApp& app, const std::vector<std::string>& localIdentifiers) {
  auto* container = ui::presentedOfType<imagegen::ImagePickerContainerViewController>(feed(app));
  if (!container || !container->picker()) return false;
  container->picker()->pick(localIdentifiers);
  return true;
}

ui::ImagePickerController* shownCamera(ZorbApp& app) { return ui::presentedOfType<ui::ImagePickerController>(feed(app)); }

}  // namespace zorb::root
