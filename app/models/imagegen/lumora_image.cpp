/*
 * Answers questions about a media item from its own fields first and from the saved post behind it
 * second. The analytics properties pull these answers together: the video id is cut out of the
 * video URL, while mode and model fall back to the post or, for a video, to the child post with
 * the same media URL. Equality and hashing are written out by hand, so a new field joins neither
 * until it is added here.
 */
#include "app/models/imagegen/lumora_image.h"

#include "app/models/imagegen/upload_asset_hosts.h"
#include "platform/foundation/uuid.h"

namespace zorb::imagegen {

namespace {

// Repeated and trailing slashes yield no pieces: "x//y/" gives "x" and "y".
std::vector<std::string> nonEmptyPieces(const std::string& url) {
  std::vector<std::string> pieces;
  std::size_t start = 0;
  while (start <= url.size()) {
    std::size_t slash = url.find('/', start);
    if (slash == std::string::npos) slash = url.size();
    if (slash > start) pieces.push_back(url.substr(start, slash - start));
    start = slash + 1;
  }
  return pieces;
}

bool endsWith(const std::string& text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// The value of a post field for the item: the item's own value, else the
// matching post's (the child post of the video when there is a video URL).
template <class OwnValue, class PostValue>
std::optional<std::string> postDerived(const LumoraImage& image, OwnValue own, PostValue fromPost) {
  if (own(image)) return own(image);
  if (!image.associatedPost) return std::nullopt;
  const MediaPost& post = *image.associatedPost;
  if (!image.videoURL) return fromPost(post);
  // With a video URL the parent post never answers: if no child's media URL matches exactly, the
  // result is none rather than the parent's value.
  for (const auto& child : post.childPosts) {
    if (child.mediaURL == *image.videoURL) return fromPost(child);
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> LumoraImage::associatedPostID() const {
  if (!associatedPost) return std::nullopt;
  return associatedPost->id;
}

std::optional<std::string> videoIDFromVideoURL(const std::string& videoURL) {
  auto pieces = nonEmptyPieces(videoURL);
  if (pieces.empty()) return std::nullopt;
  // Tested before the general ".mp4" rule, which would give "generated_video" for every such URL:
  // "u/42/generated_video.mp4" gives "42". The size test keeps the index in range; a single piece
  // falls through to the rule below.
  if (pieces.size() > 1 && pieces.back() == "generated_video.mp4") return pieces[pieces.size() - 2];
  // "u/clip7.mp4" gives "clip7"; text after the suffix, as in "clip7.mp4?x=1", gives none.
  if (endsWith(pieces.back(), ".mp4")) return pieces.back().substr(0, pieces.back().size() - 4);
  return std::nullopt;
}

LumoraImage::LumoraImage() = default;
LumoraImage::LumoraImage(const LumoraImage&) = default;
LumoraImage::LumoraImage(LumoraImage&&) noexcept = default;
LumoraImage& LumoraImage::operator=(const LumoraImage&) = default;
LumoraImage& LumoraImage::operator=(LumoraImage&&) noexcept = default;
LumoraImage::~LumoraImage() = default;

// Progress compares as an exact double, so a not-a-number progress makes an item unequal to its
// own copy.
bool operator==(const LumoraImage& a, const LumoraImage& b) {
  return a.jobId == b.jobId && a.progress == b.progress && a.gridIndex == b.gridIndex &&
         a.audioRemoteURLs == b.audioRemoteURLs && a.imageURL == b.imageURL && a.stableID == b.stableID;
}

bool LumoraImage::isUserUploaded() const {
  // A present false wins as well, even when the URL names an upload host.
  if (overrideIsUserUploaded) return *overrideIsUserUploaded;
  if (!imageURL) return false;
  for (auto host : kUploadAssetHosts) {
    if (imageURL->find(host) != std::string::npos) return true;
  }
  return false;
}

std::string LumoraImage::listID() const { return imageURL ? *imageURL : foundation::Uuid::random().uuidString(); }

std::optional<std::string> LumoraImage::videoID() const {
  return videoURL ? videoIDFromVideoURL(*videoURL) : std::nullopt;
}

ImageAnalyticsProperties LumoraImage::analyticsProperties() const {
  // This id stays the parent post's even when mode and model below come from a child post.
  std::optional<std::string> postID;
  if (associatedPost) postID = associatedPost->id;
  auto mode = postDerived(
      *this, [](const LumoraImage& i) { return i.mode; },
      [](const MediaPost& p) { return std::optional<std::string>(p.mode); });
  auto model = postDerived(
      *this, [](const LumoraImage& i) { return i.modelName; },
      [](const MediaPost& p) { return std::optional<std::string>(p.modelName); });
  return {
      {"image_id", postID},   {"image_url", imageURL}, {"video_id", videoID()},
      {"video_url", videoURL}, {"post_id", postID},    {"mode", mode},
      {"model_name", model},  {"videoGenerationMode", videoGenerationMode},
  };
}

void LumoraImage::hashInto(models::Hasher& h) const {
  h.combine(stableID);
  h.combine(jobId);
  h.combine(sectionId);
  h.combine(progress);
  h.combine(gridIndex);
  h.combine(order);
  h.combine(prompt);
  h.combine(aspectRatio);
  h.combine(imageURL);
  h.combine(videoURL);
  h.combine(localVideoURL);
  h.combine(videoJobId);
  h.combine(isModerated);
  h.combine(assetId);
  h.combine(videoGenerationMode);
  h.combine(mode);
  h.combine(modelName);
  h.combine(associatedPost);
  h.combine(originalPrompt);
  h.combine(audioRemoteURLs);
  h.combine(savedDate);
  h.combine(videoProgress);
  h.combine(overrideIsUserUploaded);
}

}  // namespace zorb::imagegen
