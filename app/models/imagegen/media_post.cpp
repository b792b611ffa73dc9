/*
 * Compares and hashes posts by content, recursing into the original post and, for equality,
 * through each child post, so the cost grows with the depth of the chain.
 */
#include "app/models/imagegen/media_post.h"

namespace zorb::imagegen {

namespace {

// Two null originals, or copies sharing one post, are equal by pointer alone, which spares the
// recursion; one null against a post is unequal.
bool sameOriginal(const MediaPost* a, const MediaPost* b) {
  if (a == b) return true;
  return a && b && *a == *b;
}

}  // namespace

bool operator==(const MediaPost& a, const MediaPost& b) {
  return a.id == b.id && a.userID == b.userID && a.createTime == b.createTime && a.prompt == b.prompt &&
         a.mediaType == b.mediaType && a.mediaURL == b.mediaURL && a.mimeType == b.mimeType &&
         a.originalPostID == b.originalPostID && a.audioURLs == b.audioURLs &&
         sameOriginal(a.original(), b.original()) && a.conversationID == b.conversationID &&
         a.childPosts == b.childPosts && a.originalPrompt == b.originalPrompt && a.mode == b.mode &&
         a.modelName == b.modelName && a.liked == b.liked;
}

void MediaPost::hashInto(models::Hasher& h) const {
  h.combine(id);
  h.combine(userID);
  h.combine(createTime);
  h.combine(prompt);
  h.combine(static_cast<int>(mediaType));
  h.combine(mediaURL);
  h.combine(mimeType);
  h.combine(originalPostID);
  h.combine(audioURLs);
  // Hashing presence first keeps a post without an original distinct from one whose original's
  // fields follow.
  h.combine(originalPost != nullptr);
  if (originalPost) originalPost->hashInto(h);
  h.combine(conversationID);
  h.combine(childPosts);
  h.combine(originalPrompt);
  h.combine(mode);
  h.combine(modelName);
  h.combine(liked);
}

}  // namespace zorb::imagegen
