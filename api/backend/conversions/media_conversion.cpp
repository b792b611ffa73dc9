/*
 * Converts media posts and listing pages read from the service, and the enum values sent back in
 * requests. A page converts its posts one by one through mediaPostFromWire, which calls itself for
 * the original post and the children, so one top-level call copies a whole tree. Enum values are
 * mapped by name in both directions, so the two sides may number their cases differently.
 */
#include "api/backend/conversions/media_conversion.h"

#include "zorb_api/chat_responses.pb.h"
#include "zorb_api/media.pb.h"

namespace zorb::backend {

namespace {

imagegen::MediaPostType postTypeFromWire(zorb_api::MediaPostType type) {
  switch (type) {
    case zorb_api::MEDIA_POST_TYPE_IMAGE: return imagegen::MediaPostType::image;
    case zorb_api::MEDIA_POST_TYPE_VIDEO: return imagegen::MediaPostType::video;
    // Proto3 enums are open, so a number this build does not know can arrive and lands here.
    default: return imagegen::MediaPostType::invalid;
  }
}

}  // namespace

imagegen::MediaPost mediaPostFromWire(const zorb_api::MediaPost& post) {
  imagegen::MediaPost p;
  p.id = post.id();
  p.userID = post.user_id();
  // Without the presence check an unset time would read as second 0, that is 1970-01-01.
  if (post.has_create_time()) {
    p.createTime = models::dateFromTimestamp(post.create_time().seconds(), post.create_time().nanos());
  }
  p.prompt = post.prompt();
  p.mediaType = postTypeFromWire(post.media_type());
  p.mediaURL = post.media_url();
  p.mimeType = post.mime_type();
  p.originalPostID = post.original_post_id();
  p.audioURLs.assign(post.audio_urls().begin(), post.audio_urls().end());
  // The check also ends the recursion: reading an unset message yields an empty default instance,
  // which would otherwise be converted again without end.
  if (post.has_original_post()) {
    p.originalPost = std::make_shared<const imagegen::MediaPost>(mediaPostFromWire(post.original_post()));
  }
  p.conversationID = post.conversation_id();
  p.childPosts.reserve(static_cast<std::size_t>(post.child_posts_size()));
  for (const auto& child : post.child_posts()) p.childPosts.push_back(mediaPostFromWire(child));
  p.originalPrompt = post.original_prompt();
  p.mode = post.mode();
  p.modelName = post.model_name();
  // With no interaction status in the record, this reads the field's default value.
  p.liked = post.user_interaction_status().like_status();
  return p;
}

imagegen::MediaPostPage mediaPostPageFromWire(const zorb_api::ListMediaPostsResponse& page) {
  imagegen::MediaPostPage p;
  p.posts.reserve(static_cast<std::size_t>(page.posts_size()));
  for (const auto& post : page.posts()) p.posts.push_back(mediaPostFromWire(post));
  p.nextCursor = page.next_cursor();
  return p;
}

models::UploadedFile uploadedFileFromWire(const zorb_api::FileMetadata& file) {
  return {.fileMetadataID = file.file_metadata_id(), .fileURI = file.file_uri()};
}

zorb_api::MediaPostType mediaPostTypeToWire(imagegen::MediaPostType type) {
  switch (type) {
    case imagegen::MediaPostType::image: return zorb_api::MEDIA_POST_TYPE_IMAGE;
    case imagegen::MediaPostType::video: return zorb_api::MEDIA_POST_TYPE_VIDEO;
    // Listing the case instead of using a default label lets the compiler warn when the enum
    // grows.
    case imagegen::MediaPostType::invalid: break;
  }
  return zorb_api::MEDIA_POST_TYPE_INVALID;
}

zorb_api::ListMediaPostsFilter mediaPostFilterToWire(const imagegen::MediaPostFilter& filter) {
  zorb_api::ListMediaPostsFilter f;
  switch (filter.source) {
    case imagegen::MediaPostSource::publicPosts: f.set_source(zorb_api::MEDIA_POST_SOURCE_PUBLIC); break;
    case imagegen::MediaPostSource::liked: f.set_source(zorb_api::MEDIA_POST_SOURCE_LIKED); break;
    // Leaves the source unset, so the wire default applies.
    case imagegen::MediaPostSource::invalid: break;
  }
  return f;
}

}  // namespace zorb::backend
