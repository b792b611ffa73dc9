// MediaPost: one generated image or video kept by the media service, as the
// feed, the library and the viewer read it: its media, its prompt, the post
// it was made from and the posts made from it (to any depth).
//
// Plain value. Equal when every field is equal, the original post compared
// by value; the hash covers every field in declaration order. Copies share
// the original post, which is never changed in place: set `originalPost` to a
// new post to change it.
//
//   MediaPost post;
//   post.mediaType = MediaPostType::video;
//   post.originalPost = std::make_shared<const MediaPost>(picture);
//   const MediaPost* from = post.original();
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/models/date.h"
#include "app/models/hasher.h"

namespace zorb::imagegen {

enum class MediaPostType { invalid, image, video };

struct MediaPost {
  std::string id;
  std::string userID;
  // None when the service sends no time.
  std::optional<models::Date> createTime;
  std::string prompt;
  MediaPostType mediaType = MediaPostType::invalid;
  std::string mediaURL;
  // Empty when the service names none.
  std::string mimeType;
  std::string originalPostID;
  std::vector<std::string> audioURLs;
  // The post this one was made from (a video's picture); null without one.
  std::shared_ptr<const MediaPost> originalPost;
  std::string conversationID;
  std::vector<MediaPost> childPosts;
  std::string originalPrompt;
  std::string mode;
  std::string modelName;
  // Whether the user likes (has saved) the post.
  bool liked = false;

  // `originalPost`, or null.
  const MediaPost* original() const { return originalPost.get(); }

  friend bool operator==(const MediaPost& a, const MediaPost& b);
  void hashInto(models::Hasher& h) const;
};

// Which posts a listing draws from.
enum class MediaPostSource { invalid, publicPosts, liked };

// The posts a listing asks for.
struct MediaPostFilter {
  MediaPostSource source = MediaPostSource::invalid;
  friend bool operator==(const MediaPostFilter&, const MediaPostFilter&) = default;
};

// One page of a listing; `nextCursor` is empty when there is no further page.
struct MediaPostPage {
  std::vector<MediaPost> posts;
  std::string nextCursor;
};

}  // namespace zorb::imagegen
