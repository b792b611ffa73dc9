// LightboxEngineLink: connects lightboxes to the image generation engine:
// the services a lightbox calls (pictures, videos and sound tracks from the
// engine's loaders, video generation, prompts and the feed's requests,
// favourites, the edit conversations, the screens' signals) and the
// engine's streamed results, delivered to each lightbox made with these
// services: videos, progress and sound of the generation (from the
// conversation store's channels when there are any), generation failures,
// saved posts, likes set elsewhere, updated items, deleted requests, the
// displayed item, the edit conversations and the keyboards of other fields
// (from the keyboard tracking model when there is one).
//
// It keeps the table of generated sound tracks per image URL and the
// scroll-above-the-keyboard signal that every lightbox of the engine
// shares.
//
// Lives on the main loop. The link must outlive its lightboxes' use of the
// services; each lightbox's subscriptions hold it weakly and end with it.
//
//   LightboxEngineLink link(loop, manager, &store.channels(), assetsServer);
//   auto lightbox = LumoraLightboxViewController::make(link.services(timeline), item, liked, false);
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/imagegen/viewer/lumora_lightbox_view_controller.h"
#include "platform/runtime/passthrough_subject.h"

namespace zorb::chat {
class StoreChannels;
}

namespace zorb::input {
class KeyboardTrackingViewModel;
}

namespace zorb::shell {
class ViewModel;
}

namespace zorb::imagegen {

class ImageGenerationManager;
struct MediaTileServices;
struct MediaTileAppState;

class LightboxEngineLink {
 public:
  LightboxEngineLink(runtime::MainLoop& loop, ImageGenerationManager& manager, chat::StoreChannels* channels,
                     std::function<std::string()> assetsServer);

  // Keyboards of other text fields reach the lightboxes made from now on.
  void setKeyboardTracking(input::KeyboardTrackingViewModel* tracking) { keyboardTracking_ = tracking; }
  // The app-wide model: the scene becoming active or not plays or pauses
  // the lightboxes, and the image-mode controls' size lays them out again.
  void setAppModel(shell::ViewModel* model) { appModel_ = model; }
  // The prompt sections' tiles are made with these.
  void setTiles(std::shared_ptr<const MediaTileServices> services, std::shared_ptr<MediaTileAppState> app);

  // The engine's side of the services; the caller sets the upload, the
  // gates, the conversation cancel and the app's parts.
  LightboxServices services(ui::Timeline& timeline);
  // Delivers the engine's results to `lightbox`; `services().attach` does
  // this for every lightbox made.
  void attach(const std::shared_ptr<LumoraLightboxViewController>& lightbox);

  std::map<std::string, std::vector<std::string>>& imageURLToGeneratedAudioURLs() { return generatedAudio_; }

 private:
  runtime::MainLoop& loop_;
  ImageGenerationManager& manager_;
  chat::StoreChannels* channels_;
  std::function<std::string()> assetsServer_;
  input::KeyboardTrackingViewModel* keyboardTracking_ = nullptr;
  shell::ViewModel* appModel_ = nullptr;
  std::shared_ptr<const MediaTileServices> tileServices_;
  std::shared_ptr<MediaTileAppState> tileApp_;
  std::map<std::string, std::vector<std::string>> generatedAudio_;
  // (view, keyboard end frame): every lightbox scrolls the view above it.
  runtime::PassthroughSubject<std::pair<std::weak_ptr<ui::View>, ui::Rect>> scrollPromptToAboveKeyboardIfNeeded_;
};

}  // namespace zorb::imagegen
