/*
 * Compares feed previews, looking at the payloads only once id and case agree.
 */
#include "app/models/imagegen/feed_preview_url.h"

namespace zorb::imagegen {

bool operator==(const FeedPreviewURL& a, const FeedPreviewURL& b) {
  if (a.id != b.id || a.content.index() != b.content.index()) return false;
  if (const auto* video = std::get_if<FeedPreviewURL::Video>(&a.content)) {
    return video->url == std::get<FeedPreviewURL::Video>(b.content).url;
  }
  const auto& left = std::get<FeedPreviewURL::Image>(a.content).image;
  const auto& right = std::get<FeedPreviewURL::Image>(b.content).image;
  // Two missing pictures are equal, a missing and a present one are not; past this line both can
  // be dereferenced.
  if (!left || !right) return left == right;
  return left->isEqual(*right);
}

}  // namespace zorb::imagegen
