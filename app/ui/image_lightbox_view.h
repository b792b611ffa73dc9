// The image lightboxes: full-screen pagers of pictures with a bar of Edit
// (the picture becomes the composer's only attachment), Download or Save,
// and Share under the pages, and a close button.
//
//  - ImageLightboxView pages through the pictures of one reply, its page
//    bound to the reply's view model (the presenter sees the last page).
//  - GalleryImageLightboxView pages through every picture of the chat from
//    the tapped one, loading pictures it does not hold yet, and reports the
//    tile to zoom back into (systems from 18).
//  - SingleImageLightboxView shows one local picture (Save and a share link).
//
// A picture with a url offers Edit, Download and Share; a local one Save and
// a share link; a picture not in memory has no bar. What the bar reaches
// outside the lightbox (the composer, analytics, the share sheet, the save
// and download buttons, the image pipeline) comes in LightboxServices, an
// environment object the views require.
//
// Built on the main loop.
//
//   Node box = ImageLightboxView(responseId, model).environmentObject(services)
//                  .environment(PresentationEnvironment::dismiss(), close);
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/telemetry/analytics_value.h"
#include "app/ui/generated_images_view_model.h"
#include "app/ui/image_scroll_view.h"
#include "app/ui/lazy_image.h"
#include "platform/ui/declarative/node.h"

namespace zorb::appui {

struct LightboxServices {
  using Label = std::function<ui::Node(bool done)>;

  // The composer's addAttachment: the picture becomes the only attachment.
  std::function<void(const models::GeneratedImage&, const ui::Image&)> addAttachment;
  // The gallery's Edit closes the chat's image gallery first.
  std::function<void()> hideImageGallery;
  std::function<void(const std::string& event, const std::optional<telemetry::AnalyticsProperties>&)> logEvent;
  std::function<std::optional<std::filesystem::path>(const ui::Image&)> writeImageToTemporaryFile;
  std::function<void(std::vector<std::string> items)> presentShareSheet;
  // The save and download buttons of the image-generation screens; without
  // them the bar shows their labels alone.
  std::function<ui::Node(const ui::Image&, double size, Label)> saveImageButton;
  std::function<ui::Node(std::vector<models::GeneratedImage>, std::optional<telemetry::AnalyticsProperties>,
                         double size, Label)>
      downloadImageButton;
  // The gallery's loading of pictures it does not hold.
  std::function<std::optional<AuthenticatedRequest>(const std::string& url)> makeImageRequest;
  ImagePipeline pipeline;
  ImageScrollViewController::GateCheck centersOnLayout;
};

// The tile the gallery zooms back into when it closes.
struct ZoomTransitionSource {
  std::string sourceID;
  std::string namespaceID;
  bool operator==(const ZoomTransitionSource&) const = default;
};
const ui::PreferenceKey<std::optional<ZoomTransitionSource>>& zoomTransitionSourceKey();

// The properties of the reply lightbox's events: "response_chat_item_id",
// "media_url" (either a null value when absent) and "all_media_urls" (the
// urls that exist, as a list text).
telemetry::AnalyticsProperties lightboxAnalyticsProperties(const std::optional<std::string>& responseChatItemId,
                                                           const std::vector<models::GeneratedImage>& images,
                                                           int selectedIndex);

ui::Node ImageLightboxView(std::optional<std::string> responseChatItemId,
                           std::shared_ptr<GeneratedImagesViewModel> generatedImagesViewModel);

ui::Node GalleryImageLightboxView(std::shared_ptr<GeneratedImagesViewModel> generatedImagesViewModel,
                                  int selectedImageIndex, std::string namespaceID, double buttonSize = 45);

ui::Node SingleImageLightboxView(ui::Image image);

}  // namespace zorb::appui
