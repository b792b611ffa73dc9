// LightboxEngineLink: connects lightboxes to the image generation engine:
// the services a lightbox calls (pictures, videos and sound tracks from the
// engine's loaders, video generation, more sound, the displayed item, the
// toasts) and the engine's streamed results delivered to each attached
// lightbox on the main loop: videos, progress and sound of the generation
// (from the conversation store's channels when there are any), generation
// failures, saved posts, likes set elsewhere and the displayed item.
//
// It keeps the table of generated sound tracks per image URL that every
// lightbox of the engine shares.
//
// Lives on the main loop. The link must outlive its lightboxes' use of the
// services; the subscriptions hold each lightbox weakly and end with the
// link.
//
//   LightboxEngineLink link(loop, manager, &store.channels());
//   auto lightbox = LumoraLightboxViewController::make(link.services(timeline), item, liked, false);
//   link.attach(lightbox);
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/imagegen/viewer/lumora_lightbox_view_controller.h"

namespace zorb::chat {
class StoreChannels;
}

namespace zorb::imagegen {

class ImageGenerationManager;

class LightboxEngineLink {
 public:
  LightboxEngineLink(runtime::MainLoop& loop, ImageGenerationManager& manager, chat::StoreChannels* channels,
                     std::function<std::string()> assetsServer);

  // The engine's side of the services; the caller sets the upload, the
  // gates and the app's parts.
  LightboxServices services(ui::Timeline& timeline);
  // Delivers the engine's results to `lightbox` from now on.
  void attach(const std::shared_ptr<LumoraLightboxViewController>& lightbox);

  std::map<std::string, std::vector<std::string>>& imageURLToGeneratedAudioURLs() { return generatedAudio_; }

 private:
  runtime::MainLoop& loop_;
  ImageGenerationManager& manager_;
  chat::StoreChannels* channels_;
  std::function<std::string()> assetsServer_;
  std::map<std::string, std::vector<std::string>> generatedAudio_;
  runtime::CancellableSet subscriptions_;
};

}  // namespace zorb::imagegen
