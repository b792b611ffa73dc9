// MediaShareRequest: what the engine's share entry opens: a file on the
// device (a picture as PNG, or a video, merged with sound when asked) with
// the item it came from. The feature's share sheet (above the engine) builds
// its own media value from it.
#pragma once

#include <optional>
#include <string>

#include "app/models/imagegen/lumora_image.h"
#include "platform/ui/core/image.h"

namespace zorb::imagegen {

struct MediaShareRequest {
  bool isVideo = false;
  std::string fileURL;
  std::optional<ui::Image> picture;      // stills
  std::optional<std::string> postID;     // stills: the saved post; videos: the video id
  std::optional<std::string> mediaURL;   // the item's image or video URL
  std::string prompt;
  std::optional<ui::Image> shownImage;
  LumoraImage item;
  bool moreOnSeparateLine = false;       // "ios_lumora_sharing_more_on_separate_line"
};

}  // namespace zorb::imagegen
