// ImageLightBoxIDWrapper: a request to show the image lightbox for the
// generated images of a reply, starting at one of them.
//
// A plain value sent on the conversation store's `openImageLightbox` channel.
// `downloadedImages` holds the images already on the device, in the order of
// `images`; an entry may be null while its download is missing.
//
//   store.channels().askToOpenImageLightbox({.id = reply.localID, .images = reply.generatedImages});
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/models/generated_image.h"
#include "app/models/platform_image.h"

namespace zorb::chat {

struct ImageLightBoxIDWrapper {
  std::string id;
  std::optional<std::string> responseID;
  std::int64_t selectedIndex = 0;
  std::vector<models::GeneratedImage> images;
  std::vector<std::shared_ptr<models::PlatformImage>> downloadedImages;
};

}  // namespace zorb::chat
