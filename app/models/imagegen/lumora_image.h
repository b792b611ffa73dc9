// LumoraImage: one media item of the image feed, the library or the viewer:
// a generated or uploaded picture, the video and audio tracks made from it,
// and the saved media post behind it.
//
// Plain value. Two items are equal when `jobId`, `progress`, `gridIndex`,
// `audioRemoteURLs`, `imageURL` and `stableID` are equal; no other field
// takes part, so a tile keeps its identity while its video or moderation
// changes. The hash covers every field in declaration order; because equal
// items may then hash apart, hashed collections key items by `stableID`.
//
//   LumoraImage image;
//   image.imageURL = "https://assets.zorb.dev/u/1/pic.jpg";
//   bool mine = image.isUserUploaded();
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/models/hasher.h"
#include "app/models/imagegen/lumora_prompt.h"
#include "app/models/imagegen/media_post.h"
#include "platform/foundation/date.h"

namespace zorb::imagegen {

// Analytics properties of an item: every key present, null where the item
// has no value.
using ImageAnalyticsProperties = std::map<std::string, std::optional<std::string>>;

struct LumoraImage {
  // Out of line: the copies and the destruction of an item's many strings
  // and its post compile once, in the model library.
  LumoraImage();
  LumoraImage(const LumoraImage&);
  LumoraImage(LumoraImage&&) noexcept;
  LumoraImage& operator=(const LumoraImage&);
  LumoraImage& operator=(LumoraImage&&) noexcept;
  ~LumoraImage();

  std::string stableID;
  std::string jobId;
  std::int64_t sectionId = 0;
  double progress = 0;
  std::int64_t gridIndex = -1;
  std::int64_t order = 0;
  LumoraPrompt prompt;
  double aspectRatio = 1;
  std::optional<std::string> imageURL;
  std::optional<std::string> videoURL;
  std::optional<std::string> localVideoURL;
  std::optional<std::string> videoJobId;
  bool isModerated = false;
  std::optional<std::string> assetId;
  std::optional<std::string> videoGenerationMode;
  std::optional<std::string> mode;
  std::optional<std::string> modelName;
  std::optional<MediaPost> associatedPost;
  std::optional<std::string> originalPrompt;
  std::vector<std::string> audioRemoteURLs;
  std::optional<foundation::Date> savedDate;
  double videoProgress = 0;
  std::optional<bool> overrideIsUserUploaded;

  // `overrideIsUserUploaded` when set; otherwise whether `imageURL` contains
  // one of the upload asset hosts (false without an image URL).
  bool isUserUploaded() const;
  // `imageURL`, or a fresh random UUID on every read when there is none.
  std::string listID() const;
  // The video's id from `videoURL`: the folder before a last piece
  // "generated_video.mp4", else a last piece ending in ".mp4" without it.
  std::optional<std::string> videoID() const;
  // The id of `associatedPost`; none without a post.
  std::optional<std::string> associatedPostID() const;
  // The eight properties of analytics events about the item.
  ImageAnalyticsProperties analyticsProperties() const;

  friend bool operator==(const LumoraImage& a, const LumoraImage& b);
  void hashInto(models::Hasher& h) const;
};

// The video id of a video URL, by the rule of `LumoraImage::videoID`.
std::optional<std::string> videoIDFromVideoURL(const std::string& videoURL);

}  // namespace zorb::imagegen
