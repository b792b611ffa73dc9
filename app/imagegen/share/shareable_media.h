// ShareableMedia: the media handed to the share sheet, a still or a video
// on the device with the id of its media post and its remote address when
// known. A plain value; the sheet never changes it.
//
//   ShareableMedia media = ShareableMedia::video("/tmp/clip.mp4", "post-1", "https://a.zorb.dev/v.mp4");
//   media.kindName();  // "video"
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/ui/core/image.h"

namespace zorb::imagegen {

struct ShareableMedia {
  enum class Kind { image, video };

  Kind kind = Kind::image;
  std::string fileURL;  // path of the file on the device
  ui::Image uiImage;    // the decoded picture (stills only)
  std::optional<std::string> postID;
  std::optional<std::string> mediaURL;

  static ShareableMedia image(std::string fileURL, ui::Image picture, std::optional<std::string> postID,
                              std::optional<std::string> mediaURL) {
    return {Kind::image, std::move(fileURL), std::move(picture), std::move(postID), std::move(mediaURL)};
  }
  static ShareableMedia video(std::string fileURL, std::optional<std::string> postID,
                              std::optional<std::string> mediaURL) {
    return {Kind::video, std::move(fileURL), {}, std::move(postID), std::move(mediaURL)};
  }

  bool isVideo() const { return kind == Kind::video; }
  // "image" or "video": the "media" property of every share event.
  std::string_view kindName() const { return isVideo() ? "video" : "image"; }
};

}  // namespace zorb::imagegen
