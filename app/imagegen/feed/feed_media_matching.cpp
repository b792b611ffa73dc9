/*
 * Compares media items by image URL and post, copies video state between them, and joins audio
 * lists and asset addresses, keeping no state between calls.
 */
#include "app/imagegen/feed/feed_media_matching.h"

#include <algorithm>
#include <set>

#include "app/models/imagegen/lumora_post.h"

namespace zorb::imagegen {

bool sameImageOptional(const std::optional<std::string>& a, const std::optional<std::string>& b) { return a == b; }

bool sameImageStrict(const std::optional<std::string>& a, const std::optional<std::string>& b) {
  return a && b && *a == *b;
}

bool matchesEvent(const LumoraImage& item, const std::string& imageURL, const std::optional<std::string>& postID) {
  if (!item.imageURL || *item.imageURL != imageURL) return false;
  if (!postID || !item.associatedPost) return true;
  // Reached only when both sides have a post; otherwise the URL has already decided.
  return *item.associatedPostID() == *postID;
}

// An empty value in `from` overwrites too; the image URL and post of `to` stay.
void copyVideoFields(const LumoraImage& from, LumoraImage& to) {
  to.videoURL = from.videoURL;
  to.localVideoURL = from.localVideoURL;
  to.progress = from.progress;
  to.videoProgress = from.videoProgress;
  to.videoGenerationMode = from.videoGenerationMode;
  to.mode = from.mode;
  to.modelName = from.modelName;
}

std::vector<std::string> mergeAudioURLs(const std::vector<std::string>& stored, const std::vector<std::string>& incoming) {
  std::vector<std::string> merged;
  std::set<std::string> seen;
  for (const auto* list : {&stored, &incoming}) {
    for (const auto& url : *list) {
      // insert reports true on first sight only, so repeats within `stored` go too: {a, b, a} and
      // {b, c} give {a, b, c}.
      if (seen.insert(url).second) merged.push_back(url);
    }
  }
  return merged;
}

std::string assetURL(const std::string& base, const std::string& path) {
  // A full address (the development backend's, say) is already one.
  if (path.starts_with("http://") || path.starts_with("https://")) return path;
  const bool baseSlash = !base.empty() && base.back() == '/';
  const bool pathSlash = !path.empty() && path.front() == '/';
  if (baseSlash && pathSlash) return base + path.substr(1);
  // With no slash on either side one is added, so an empty base and "a.png" give "/a.png".
  return baseSlash || pathSlash ? base + path : base + "/" + path;
}

}  // namespace zorb::imagegen
