// The image feed's procedures: one post, posting, likes, the listing, a
// post's share link and the image tab's picture upload.
#include "api/backend/procedures/media_procedures.h"

#include <ctime>

#include "api/backend/backend_channel.h"
#include "api/backend/conversions/media_conversion.h"
#include "api/backend/procedures/call_conversion.h"
#include "platform/foundation/json_document.h"
#include "zorb_api/chat_service.zorb.h"
#include "zorb_api/media.pb.h"
#include "zorb_api/media_service.zorb.h"

namespace zorb::backend {

using foundation::Json;

// Decides whether adult content may be listed. Missing settings or a switched-off preference give
// false. With the preference on, an unknown birth year gives true; otherwise the difference in
// years decides. For 2024, a birth year of 2006 gives 18 and passes, while 2007 gives 17 and does
// not. Months and days play no part, so the result changes at the turn of the year.
bool mediaAdultContentEnabled(const std::optional<MediaSettings>& settings, std::int64_t currentYear) {
  if (!settings || !settings->adultContent) return false;
  if (!settings->birthYear) return true;
  return currentYear - *settings->birthYear >= 18;
}

namespace {

// The Gregorian year of `now` in the device's time zone.
std::int64_t localYear(runtime::Clock::WallTime now) {
  // The clock's time point is cast to the system clock's own precision because to_time_t accepts
  // no other.
  const std::time_t t = std::chrono::system_clock::to_time_t(
      std::chrono::time_point_cast<std::chrono::system_clock::duration>(now));
  std::tm local{};
  // localtime_r fills the struct given here, whereas localtime uses a shared buffer that calls on
  // other threads could overwrite.
  localtime_r(&t, &local);
  // tm_year counts from 1900, so 124 stands for 2024.
  return static_cast<std::int64_t>(local.tm_year) + 1900;
}

// The auto parameter makes this a template, so each caller names the reply type it wants when
// passing it to convertCall.
CallOutcome<Done> mediaAcknowledged(const auto&) { return ok(Done{}); }

}  // namespace

// The clock is a plain pointer that this class does not own. It must outlive the object and also
// each listing call in progress, because listMediaPosts copies the pointer into its request
// builder. The chat client is here because picture uploads go through the chat service.
MediaProcedures::MediaProcedures(std::shared_ptr<BackendChannel> channel, runtime::Clock* clock)
    : channel_(std::move(channel)),
      context_(channel_->context()),
      media_(std::make_shared<zorb_api::MediaClient>(channel_->protocolClient())),
      chat_(std::make_shared<zorb_api::ChatClient>(channel_->protocolClient())),
      clock_(clock) {}

// The post id goes into the request and also into the extra properties of the tracked call.
runtime::Task<CallOutcome<imagegen::MediaPost>> MediaProcedures::getMediaPost(std::string postID) {
  auto client = media_;
  return channel_->tracked<imagegen::MediaPost>(
      "get_media_post",
      [client, postID](const rpc::Headers& h) {
        zorb_api::GetMediaPostRequest request;
        request.set_id(postID);
        request.set_is_kids_mode(false);  // this request carries none of the user's settings
        return convertCall<imagegen::MediaPost>(client->getMediaPost(request, h),
                                                [](const zorb_api::GetMediaPostResponse& r) {
                                                  return ok(mediaPostFromWire(r.post()));
                                                });
      },
      std::make_shared<const Json>(Json{{"post_id", postID}}));
}

runtime::Task<CallOutcome<imagegen::MediaPost>> MediaProcedures::createMediaPost(imagegen::MediaPostType mediaType,
                                                                                 std::string mediaURL) {
  auto client = media_;
  return channel_->tracked<imagegen::MediaPost>(
      "create_media_post", [client, mediaType, mediaURL](const rpc::Headers& h) {
        zorb_api::CreateMediaPostRequest request;
        // The app's media type is mapped to the wire enum while the request is built.
        request.set_media_type(mediaPostTypeToWire(mediaType));
        request.set_media_url(mediaURL);
        return convertCall<imagegen::MediaPost>(client->createMediaPost(request, h),
                                                [](const zorb_api::CreateMediaPostResponse& r) {
                                                  return ok(mediaPostFromWire(r.post()));
                                                });
      });
}

// The reply is discarded, so a success says that the call went through but brings back no updated
// post or like count.
runtime::Task<CallOutcome<Done>> MediaProcedures::likeMediaPost(std::string postID) {
  auto client = media_;
  return channel_->tracked<Done>("like_media_post", [client, postID](const rpc::Headers& h) {
    zorb_api::LikeMediaPostRequest request;
    request.set_id(postID);
    return convertCall<Done>(client->like(request, h), mediaAcknowledged<zorb_api::LikeMediaPostResponse>);
  });
}

// Mirrors likeMediaPost with its own request type and event name.
runtime::Task<CallOutcome<Done>> MediaProcedures::unlikeMediaPost(std::string postID) {
  auto client = media_;
  return channel_->tracked<Done>("unlike_media_post", [client, postID](const rpc::Headers& h) {
    zorb_api::UnlikeMediaPostRequest request;
    request.set_id(postID);
    return convertCall<Done>(client->unlike(request, h), mediaAcknowledged<zorb_api::UnlikeMediaPostResponse>);
  });
}

runtime::Task<CallOutcome<imagegen::MediaPostPage>> MediaProcedures::listMediaPosts(
    std::int32_t limit, std::optional<std::string> cursor, std::optional<imagegen::MediaPostFilter> filter) {
  auto client = media_;
  auto ctx = context_;
  runtime::Clock* clock = clock_;
  // The filter is converted before the call starts because its wire form is needed twice: for the
  // source number in the extra properties and for the request itself.
  std::optional<zorb_api::ListMediaPostsFilter> wireFilter;
  if (filter) wireFilter = mediaPostFilterToWire(*filter);
  // Missing values are recorded as words, so a first page without a filter gives "no_cursor" and
  // "no_filter". With a filter, the source is recorded as the wire enum's number.
  Json extra{{"cursor", cursor ? Json(*cursor) : Json("no_cursor")},
             {"source", wireFilter ? Json(static_cast<int>(wireFilter->source())) : Json("no_filter")}};
  return channel_->tracked<imagegen::MediaPostPage>(
      "list_media_posts",
      [client, ctx, clock, limit, cursor, wireFilter](const rpc::Headers& h) {
        // The user's settings are read as the request is built.
        const std::optional<MediaSettings> settings = ctx->mediaSettings();
        zorb_api::ListMediaPostsRequest request;
        request.set_limit(limit);
        if (cursor) request.set_cursor(*cursor);
        // mutable_filter creates the field when it is called, so it must be reached just when
        // there is a filter; otherwise the request would carry an empty one.
        if (wireFilter) *request.mutable_filter() = *wireFilter;
        // Without settings, this flag and the one below are both false.
        request.set_is_kids_mode(settings && settings->kidsMode);
        request.set_is_nsfw_enabled(mediaAdultContentEnabled(settings, localYear(clock->wallNow())));
        return convertCall<imagegen::MediaPostPage>(client->listMediaPosts(request, h),
                                                    [](const zorb_api::ListMediaPostsResponse& r) {
                                                      return ok(mediaPostPageFromWire(r));
                                                    });
      },
      std::make_shared<const Json>(std::move(extra)));
}

// Returns the link exactly as the reply gives it. The source and platform sent with the request
// are fixed texts.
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

// Unlike ConversationProcedures::uploadFile, which shares the "upload_file" event, this fixes the
// MIME type, visibility and file source, and converts the metadata within the call. The caller
// must supply JPEG bytes, since the type is sent without examining them or the file name.
runtime::Task<CallOutcome<models::UploadedFile>> MediaProcedures::uploadPicture(std::string fileName,
                                                                                  std::string jpeg) {
  auto chat = chat_;
  return channel_->tracked<models::UploadedFile>(
      "upload_file",
      [chat, fileName, jpeg = std::move(jpeg)](const rpc::Headers& h) {
        zorb_api::UploadFileRequest request;
        request.set_file_name(fileName);
        request.set_file_mime_type("image/jpg");
        request.set_content(jpeg);
        request.set_make_public(false);
        request.set_file_source(zorb_api_v2::LUMORA_SELF_UPLOAD_FILE_SOURCE);
        return convertCall<models::UploadedFile>(chat->uploadFile(request, h), [](const zorb_api::FileMetadata& f) {
          return ok(uploadedFileFromWire(f));
        });
      },
      std::make_shared<const Json>(Json{{"is_lumora", true}}));
}

}  // namespace zorb::backend
