// FeedPreviewURL: one entry of the feed's preview cache: its id and either a
// decoded picture or the URL of a video.
//
// Plain value. Equal when the ids are equal and the contents are of the same
// case with equal payloads (pictures by the image's own equality, URLs by
// value).
#pragma once

#include <memory>
#include <string>
#include <variant>

#include "app/models/platform_image.h"

namespace zorb::imagegen {

struct FeedPreviewURL {
  struct Image {
    std::shared_ptr<const models::PlatformImage> image;
  };
  struct Video {
    std::string url;
  };
  using Content = std::variant<Image, Video>;

  std::string id;
  Content content;

  friend bool operator==(const FeedPreviewURL& a, const FeedPreviewURL& b);
};

}  // namespace zorb::imagegen
