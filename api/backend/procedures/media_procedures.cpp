// Media-post and companion-session procedures of ZorbBackend.
#include <ctime>

#include "api/backend/procedures/call_conversion.h"
#include "api/backend/zorb_backend.h"
#include "platform/foundation/json_document.h"
#include "zorb_api/avatars.pb.h"
#include "zorb_api/avatars_service.zorb.h"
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

runtime::Task<CallOutcome<zorb_api::MediaPost>> ZorbBackend::getMediaPost(std::string postID) {
  auto client = media_;
  return tracked<zorb_api::MediaPost>(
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

runtime::Task<CallOutcome<zorb_api::CreateMediaPostResponse>> ZorbBackend::createMediaPost(
    zorb_api::MediaPostType mediaType, std::string mediaURL) {
  auto client = media_;
  return tracked<zorb_api::CreateMediaPostResponse>("create_media_post", [client, mediaType, mediaURL](const rpc::Headers& h) {
    zorb_api::CreateMediaPostRequest request;
    request.set_media_type(mediaType);
    request.set_media_url(mediaURL);
    return rpcCall(client->createMediaPost(request, h));
  });
}

runtime::Task<CallOutcome<zorb_api::LikeMediaPostResponse>> ZorbBackend::likeMediaPost(std::string postID) {
  auto client = media_;
  return tracked<zorb_api::LikeMediaPostResponse>("like_media_post", [client, postID](const rpc::Headers& h) {
    zorb_api::LikeMediaPostRequest request;
    request.set_id(postID);
    return rpcCall(client->like(request, h));
  });
}

runtime::Task<CallOutcome<zorb_api::UnlikeMediaPostResponse>> ZorbBackend::unlikeMediaPost(std::string postID) {
  auto client = media_;
  return tracked<zorb_api::UnlikeMediaPostResponse>("unlike_media_post", [client, postID](const rpc::Headers& h) {
    zorb_api::UnlikeMediaPostRequest request;
    request.set_id(postID);
    return rpcCall(client->unlike(request, h));
  });
}

runtime::Task<CallOutcome<zorb_api::ListMediaPostsResponse>> ZorbBackend::listMediaPosts(
    std::int32_t limit, std::optional<std::string> cursor, std::optional<zorb_api::ListMediaPostsFilter> filter) {
  auto client = media_;
  auto ctx = context_;
  runtime::Clock* clock = clock_;
  Json extra{{"cursor", cursor ? Json(*cursor) : Json("no_cursor")},
             {"source", filter ? Json(static_cast<int>(filter->source())) : Json("no_filter")}};
  return tracked<zorb_api::ListMediaPostsResponse>(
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

runtime::Task<CallOutcome<std::string>> ZorbBackend::createPostLink(std::string postID) {
  auto client = media_;
  return tracked<std::string>("create_post_link", [client, postID](const rpc::Headers& h) {
    zorb_api::CreatePostLinkRequest request;
    request.set_post_id(postID);
    request.set_source("copy_link");
    request.set_platform("ios");
    return convertCall<std::string>(client->createPostLink(request, h),
                                    [](const zorb_api::CreatePostLinkResponse& r) { return ok(r.share_link()); });
  });
}

runtime::Task<CallOutcome<Done>> ZorbBackend::startAvatarsSession(std::string companionID,
                                                                 std::optional<std::string> followupID) {
  auto client = avatars_;
  return tracked<Done>("start_avatars_session", [client, companionID, followupID](const rpc::Headers& h) {
    zorb_api::StartCompanionSessionRequest request;
    request.set_companion_id(companionID);
    if (followupID) request.set_followup_id(*followupID);
    return convertCall<Done>(client->startCompanionSession(request, h),
                             [](const zorb_api::StartCompanionSessionResponse&) { return ok(Done{}); });
  });
}

runtime::Task<CallOutcome<Done>> ZorbBackend::endAvatarsSession(std::string companionID, std::string companionPrompt,
                                                               std::vector<zorb_api::CompanionMessage> messages,
                                                               std::string conversationID) {
  auto client = avatars_;
  return tracked<Done>("end_avatars_session", [=](const rpc::Headers& h) {
    zorb_api::EndCompanionSessionRequest request;
    request.set_companion_id(companionID);
    request.set_companion_prompt(companionPrompt);
    for (const auto& m : messages) *request.add_messages() = m;
    request.set_conversation_id(conversationID);
    return convertCall<Done>(client->endCompanionSession(request, h),
                             [](const zorb_api::EndCompanionSessionResponse&) { return ok(Done{}); });
  });
}

runtime::Task<CallOutcome<Done>> ZorbBackend::createVanePersonalisation() {
  auto client = avatars_;
  return tracked<Done>("create_vane_personalisation", [client](const rpc::Headers& h) {
    zorb_api::CreateVanePersonalisationRequest request;  // the companion id is sent empty
    return convertCall<Done>(client->createVanePersonalisation(request, h),
                             [](const zorb_api::CreateVanePersonalisationResponse&) { return ok(Done{}); });
  });
}

runtime::Task<CallOutcome<std::vector<models::FriendConversation>>> ZorbBackend::getCompanionConversations() {
  auto client = avatars_;
  using Friends = std::vector<models::FriendConversation>;
  return tracked<Friends>("get_companion_conversations", [client](const rpc::Headers& h) {
    return convertCall<Friends>(
        client->getCompanionConversations(zorb_api::GetCompanionConversationsRequest(), h),
        [](const zorb_api::GetCompanionConversationsResponse& r) {
          Friends friends;
          for (const auto& c : r.conversations()) friends.push_back({c.companion_id(), c.conversation_id()});
          return ok(std::move(friends));
        });
  });
}

}  // namespace zorb::backend
