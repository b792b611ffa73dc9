// The image feed's procedures: one post, posting, likes, the listing and a
// post's share link.
#include "api/backend/procedures/media_procedures.h"

#include <ctime>

#include "api/backend/backend_channel.h"
#include "api/backend/procedures/call_conversion.h"
#include "platform/foundation/json_document.h"
#include "zorb_api/media.pb.h"
#include "zorb_api/media_service.zorb.h"

namespace zorb::backend {

using foundation::Json;

bool mediaAdultContentEnabled(const std::optional<MediaSettings>& settings, std::int64_t currentYear) {
  if (!settings || !settings->adultContent) return false;
  if (!settings->birthYear) return true;
  return currentYear - *settings->birthYear >= 18;
}

namespace {

// The Gregorian year of `now` in the device's time zone.
std::int64_t localYear(runtime::Clock::WallTime now) {
  const std::time_t t = std::chrono::system_clock::to_time_t(
      std::chrono::time_point_cast<std::chrono::system_clock::duration>(now));
  std::tm local{};
  localtime_r(&t, &local);
  return static_cast<std::int64_t>(local.tm_year) + 1900;
}

}  // namespace

MediaProcedures::MediaProcedures(std::shared_ptr<BackendChannel> channel, runtime::Clock* clock)
    : channel_(std::move(channel)),
      context_(channel_->context()),
      media_(std::make_shared<zorb_api::MediaClient>(channel_->protocolClient())),
      clock_(clock) {}

runtime::Task<CallOutcome<zorb_api::MediaPost>> MediaProcedures::getMediaPost(std::string postID) {
  auto client = media_;
  return channel_->tracked<zorb_api::MediaPost>(
      "get_media_post",
      [client, postID](const rpc::Headers& h) {
        zorb_api::GetMediaPostRequest request;
        request.set_id(postID);
        request.set_is_kids_mode(false);  // this request carries none of the user's settings
        return convertCall<zorb_api::MediaPost>(client->getMediaPost(request, h),
                                                [](const zorb_api::GetMediaPostResponse& r) { return ok(r.post()); });
      },
      std::make_shared<const Json>(Json{{"post_id", postID}}));
}

runtime::Task<CallOutcome<zorb_api::CreateMediaPostResponse>> MediaProcedures::createMediaPost(
    zorb_api::MediaPostType mediaType, std::string mediaURL) {
  auto client = media_;
  return channel_->tracked<zorb_api::CreateMediaPostResponse>("create_media_post", [client, mediaType, mediaURL](const rpc::Headers& h) {
    zorb_api::CreateMediaPostRequest request;
    request.set_media_type(mediaType);
    request.set_media_url(mediaURL);
    return rpcCall(client->createMediaPost(request, h));
  });
}

runtime::Task<CallOutcome<zorb_api::LikeMediaPostResponse>> MediaProcedures::likeMediaPost(std::string postID) {
  auto client = media_;
  return channel_->tracked<zorb_api::LikeMediaPostResponse>("like_media_post", [client, postID](const rpc::Headers& h) {
    zorb_api::LikeMediaPostRequest request;
    request.set_id(postID);
    return rpcCall(client->like(request, h));
  });
}

runtime::Task<CallOutcome<zorb_api::UnlikeMediaPostResponse>> MediaProcedures::unlikeMediaPost(std::string postID) {
  auto client = media_;
  return channel_->tracked<zorb_api::UnlikeMediaPostResponse>("unlike_media_post", [client, postID](const rpc::Headers& h) {
    zorb_api::UnlikeMediaPostRequest request;
    request.set_id(postID);
    return rpcCall(client->unlike(request, h));
  });
}

runtime::Task<CallOutcome<zorb_api::ListMediaPostsResponse>> MediaProcedures::listMediaPosts(
    std::int32_t limit, std::optional<std::string> cursor, std::optional<zorb_api::ListMediaPostsFilter> filter) {
  auto client = media_;
  auto ctx = context_;
  runtime::Clock* clock = clock_;
  Json extra{{"cursor", cursor ? Json(*cursor) : Json("no_cursor")},
             {"source", filter ? Json(static_cast<int>(filter->source())) : Json("no_filter")}};
  return channel_->tracked<zorb_api::ListMediaPostsResponse>(
      "list_media_posts",
      [client, ctx, clock, limit, cursor, filter](const rpc::Headers& h) {
        // The user's settings are read as the request is built.
        const std::optional<MediaSettings> settings = ctx->mediaSettings();
        zorb_api::ListMediaPostsRequest request;
        request.set_limit(limit);
        if (cursor) request.set_cursor(*cursor);
        if (filter) *request.mutable_filter() = *filter;
        request.set_is_kids_mode(settings && settings->kidsMode);
        request.set_is_nsfw_enabled(mediaAdultContentEnabled(settings, localYear(clock->wallNow())));
        return rpcCall(client->listMediaPosts(request, h));
      },
      std::make_shared<const Json>(std::move(extra)));
}

runtime::Task<CallOutcome<std::string>> MediaProcedures::createPostLink(std::string postID) {
  auto client = media_;
  return channel_->tracked<std::string>("create_post_link", [client, postID](const rpc::Headers& h) {
    zorb_api::CreatePostLinkRequest request;
    request.set_post_id(postID);
    request.set_source("copy_link");
    request.set_platform("ios");
    return convertCall<std::string>(client->createPostLink(request, h),
                                    [](const zorb_api::CreatePostLinkResponse& r) { return ok(r.share_link()); });
  });
}

}  // namespace zorb::backend
