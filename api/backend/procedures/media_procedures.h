// MediaProcedures: the backend's procedures of the image feed: one post,
// posting, likes, the listing, a post's share link and the upload of a
// picture of the image tab.
//
// Every operation sends a copy of the session headers with a fresh
// "x-orda-request-id" and runs through the tracked call; failures come back
// as `CallOutcome` values. Replies come back as the app's values
// (`imagegen::MediaPost`, ...); a post reply without a post gives an empty
// post. Listing reads the user's kids-mode and adult-content settings
// (`BackendContext::mediaSettings`) as the request is built.
//
// Threading: any method may be called from any thread. Ownership: held by
// `ZorbBackend`; a started call keeps its transport alive.
//
//   auto page = co_await backend->media().listMediaPosts(20, std::nullopt, std::nullopt);
//   for (const imagegen::MediaPost& post : page->posts) show(post);
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "api/backend/backend_context.h"
#include "api/backend/call_outcome.h"
#include "app/models/imagegen/media_post.h"
#include "app/models/uploaded_file.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/task.h"

namespace zorb_api {
class ChatClientInterface;
class MediaClientInterface;
}  // namespace zorb_api

namespace zorb::backend {

class BackendChannel;

// Whether a media listing asks for adult content: the setting is on and the
// birth year is unknown or at least 18 years before `currentYear`; false
// without settings.
bool mediaAdultContentEnabled(const std::optional<MediaSettings>& settings, std::int64_t currentYear);

class MediaProcedures {
 public:
  // `clock` tells the current year for the adult-content switch.
  MediaProcedures(std::shared_ptr<BackendChannel> channel, runtime::Clock* clock);

  runtime::Task<CallOutcome<imagegen::MediaPost>> getMediaPost(std::string postID);
  // The created post.
  runtime::Task<CallOutcome<imagegen::MediaPost>> createMediaPost(imagegen::MediaPostType mediaType,
                                                                  std::string mediaURL);
  runtime::Task<CallOutcome<Done>> likeMediaPost(std::string postID);
  runtime::Task<CallOutcome<Done>> unlikeMediaPost(std::string postID);
  // Without a filter the request carries none.
  runtime::Task<CallOutcome<imagegen::MediaPostPage>> listMediaPosts(std::int32_t limit,
                                                                     std::optional<std::string> cursor,
                                                                     std::optional<imagegen::MediaPostFilter> filter);
  runtime::Task<CallOutcome<std::string>> createPostLink(std::string postID);
  // The chat service's upload of a JPEG picture as the image tab's own
  // (`fileName`, "image/jpg", not public). A reply without a file URI comes
  // back as it is, with the URI empty.
  runtime::Task<CallOutcome<models::UploadedFile>> uploadPicture(std::string fileName, std::string jpeg);

 private:
  std::shared_ptr<BackendChannel> channel_;
  std::shared_ptr<BackendContext> context_;
  std::shared_ptr<zorb_api::MediaClientInterface> media_;
  std::shared_ptr<zorb_api::ChatClientInterface> chat_;
  runtime::Clock* clock_ = nullptr;
};

}  // namespace zorb::backend
