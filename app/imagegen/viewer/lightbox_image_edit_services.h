// LightboxImageEditServices: what the image-edit conversation under a
// lightbox's media uses: the conversation kept for an item's asset and the
// authenticated loading of the pictures it shows.
//
// An absent function does nothing: no conversation shows, and its pictures
// do not load.
//
// Values only, held in `LightboxServices`; the functions are called on the
// main loop.
//
//   services.imageEdit.imageEditConversation = [table](const std::string& id) { return table.find(id); };
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "app/models/imagegen/lumora_image_edit_conversation.h"
#include "app/ui/authenticated_asset_requests.h"
#include "app/ui/lazy_image.h"

namespace zorb::imagegen {

struct LightboxImageEditServices {
  std::function<std::optional<LumoraImageEditConversation>(const std::string& assetID)> imageEditConversation;
  std::function<std::optional<appui::AuthenticatedRequest>(std::string_view url)> makeImageRequest;
  appui::ImagePipeline imagePipeline;
};

}  // namespace zorb::imagegen
