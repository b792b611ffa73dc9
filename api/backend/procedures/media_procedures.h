// MediaProcedures: the backend's procedures of the image feed: one post,
// posting, likes, the listing and a post's share link.
//
// Every operation sends a copy of the session headers with a fresh
// "x-orda-request-id" and runs through the tracked call; failures come back
// as `CallOutcome` values. A post reply without a post gives an empty post.
// Listing reads the user's kids-mode and adult-content settings
// (`BackendContext::mediaSettings`) as the request is built.
//
// Threading: any method may be called from any thread. Ownership: held by
// `ZorbBackend`; a started call keeps its transport alive.
//
//   auto page = co_await backend->media().listMediaPosts(20, std::nullopt, std::nullopt);
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "api/backend/backend_context.h"
#include "api/backend/call_outcome.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/task.h"

namespace zorb_api {
class CreateMediaPostResponse;
class LikeMediaPostResponse;
class ListMediaPostsFilter;
class ListMediaPostsResponse;
class MediaClientInterface;
class MediaPost;
enum MediaPostType : int;
class UnlikeMediaPostResponse;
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

  runtime::Task<CallOutcome<zorb_api::MediaPost>> getMediaPost(std::string postID);
  runtime::Task<CallOutcome<zorb_api::CreateMediaPostResponse>> createMediaPost(zorb_api::MediaPostType mediaType,
                                                                                std::string mediaURL);
  runtime::Task<CallOutcome<zorb_api::LikeMediaPostResponse>> likeMediaPost(std::string postID);
  runtime::Task<CallOutcome<zorb_api::UnlikeMediaPostResponse>> unlikeMediaPost(std::string postID);
  runtime::Task<CallOutcome<zorb_api::ListMediaPostsResponse>> listMediaPosts(
      std::int32_t limit, std::optional<std::string> cursor, std::optional<zorb_api::ListMediaPostsFilter> filter);
  runtime::Task<CallOutcome<std::string>> createPostLink(std::string postID);

 private:
  std::shared_ptr<BackendChannel> channel_;
  std::shared_ptr<BackendContext> context_;
  std::shared_ptr<zorb_api::MediaClientInterface> media_;
  runtime::Clock* clock_ = nullptr;
};

}  // namespace zorb::backend
