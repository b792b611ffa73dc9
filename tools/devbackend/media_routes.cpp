#include "tools/devbackend/media_routes.h"

#include <google/protobuf/util/time_util.h>

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include "zorb_api/avatars.pb.h"
#include "zorb_api/media.pb.h"

namespace zorb::devbackend {

using grpc::StatusCode;

namespace {

struct MediaStore {
  std::mutex mutex;
  std::vector<zorb_api::MediaPost> posts;                  // oldest first
  std::set<std::pair<std::string, std::string>> likes;    // (user, post)
  std::map<std::string, std::vector<zorb_api::CompanionConversation>> companionConversations;
  std::set<std::string> startedSessions;                  // "user/companion"
  int next = 1;

  zorb_api::MediaPost* find(const std::string& id) {
    for (auto& p : posts) {
      if (p.id() == id) return &p;
    }
    return nullptr;
  }

  zorb_api::MediaPost viewedBy(zorb_api::MediaPost post, const std::string& user) const {
    post.mutable_user_interaction_status()->set_like_status(likes.count({user, post.id()}) > 0);
    return post;
  }
};

std::int64_t nowSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

CallPlan unknownPost() { return CallPlan::failure(StatusCode::NOT_FOUND, "post not found"); }

}  // namespace

std::function<void(const std::vector<SeededMediaPost>&)> addMediaRoutes(CallRouter& router, CallerResolver who) {
  auto store = std::make_shared<MediaStore>();
  const std::string media = "/zorb_api.Media/";
  const std::string avatars = "/zorb_api.Avatars/";

  router.route<zorb_api::CreateMediaPostRequest>(
      media + "CreateMediaPost",
      forCaller<zorb_api::CreateMediaPostRequest>(who, [store](const zorb_api::CreateMediaPostRequest& req,
                                                               const std::string& user) {
        if (req.media_type() == zorb_api::MEDIA_POST_TYPE_INVALID || req.media_url().empty()) {
          return CallPlan::failure(StatusCode::INVALID_ARGUMENT, "a post needs a media type and address");
        }
        std::lock_guard lock(store->mutex);
        zorb_api::MediaPost post;
        post.set_id("post-" + std::to_string(store->next++));
        post.set_user_id(user);
        *post.mutable_create_time() = google::protobuf::util::TimeUtil::SecondsToTimestamp(nowSeconds());
        post.set_media_type(req.media_type());
        post.set_media_url(req.media_url());
        if (req.has_original_post_id()) post.set_original_post_id(req.original_post_id());
        store->posts.push_back(post);
        zorb_api::CreateMediaPostResponse r;
        *r.mutable_post() = store->viewedBy(post, user);
        return CallPlan::reply(r);
      }));

  router.route<zorb_api::GetMediaPostRequest>(
      media + "GetMediaPost",
      forCaller<zorb_api::GetMediaPostRequest>(who, [store](const zorb_api::GetMediaPostRequest& req,
                                                            const std::string& user) {
        std::lock_guard lock(store->mutex);
        zorb_api::GetMediaPostResponse r;  // an unknown post: a reply without one
        if (auto* post = store->find(req.id())) *r.mutable_post() = store->viewedBy(*post, user);
        return CallPlan::reply(r);
      }));

  // Likes and unlikes one post for the caller; false for an unknown post.
  auto setLike = [store](const std::string& id, const std::string& user, bool like) {
    std::lock_guard lock(store->mutex);
    if (!store->find(id)) return false;
    if (like) {
      store->likes.insert({user, id});
    } else {
      store->likes.erase({user, id});
    }
    return true;
  };
  router.route<zorb_api::LikeMediaPostRequest>(
      media + "Like", forCaller<zorb_api::LikeMediaPostRequest>(who, [setLike](const zorb_api::LikeMediaPostRequest& req,
                                                                              const std::string& user) {
        return setLike(req.id(), user, true) ? CallPlan::reply(zorb_api::LikeMediaPostResponse()) : unknownPost();
      }));
  router.route<zorb_api::UnlikeMediaPostRequest>(
      media + "Unlike",
      forCaller<zorb_api::UnlikeMediaPostRequest>(who, [setLike](const zorb_api::UnlikeMediaPostRequest& req,
                                                                 const std::string& user) {
        return setLike(req.id(), user, false) ? CallPlan::reply(zorb_api::UnlikeMediaPostResponse()) : unknownPost();
      }));

  router.route<zorb_api::ListMediaPostsRequest>(
      media + "ListMediaPosts",
      forCaller<zorb_api::ListMediaPostsRequest>(who, [store](const zorb_api::ListMediaPostsRequest& req,
                                                              const std::string& user) {
        std::lock_guard lock(store->mutex);
        const bool liked = req.has_filter() && req.filter().source() == zorb_api::MEDIA_POST_SOURCE_LIKED;
        std::vector<const zorb_api::MediaPost*> matching;
        for (auto it = store->posts.rbegin(); it != store->posts.rend(); ++it) {  // newest first
          if (liked && !store->likes.count({user, it->id()})) continue;
          if (req.has_filter() && req.filter().has_media_type() && it->media_type() != req.filter().media_type()) {
            continue;
          }
          matching.push_back(&*it);
        }
        const std::size_t start = req.has_cursor() ? std::strtoul(req.cursor().c_str(), nullptr, 10) : 0;
        const std::size_t limit = req.has_limit() && req.limit() > 0 ? static_cast<std::size_t>(req.limit()) : 20;
        zorb_api::ListMediaPostsResponse r;
        for (std::size_t i = start; i < matching.size() && i < start + limit; ++i) {
          *r.add_posts() = store->viewedBy(*matching[i], user);
        }
        if (start + limit < matching.size()) r.set_next_cursor(std::to_string(start + limit));
        return CallPlan::reply(r);
      }));

  router.route<zorb_api::CreatePostLinkRequest>(
      media + "CreatePostLink",
      forCaller<zorb_api::CreatePostLinkRequest>(who, [store](const zorb_api::CreatePostLinkRequest& req,
                                                              const std::string&) {
        std::lock_guard lock(store->mutex);
        if (!store->find(req.post_id())) return unknownPost();
        zorb_api::CreatePostLinkResponse r;
        r.set_share_link("https://127.0.0.1/p/" + req.post_id() + "?source=" + req.source() +
                         "&platform=" + req.platform());
        return CallPlan::reply(r);
      }));

  router.route<zorb_api::StartCompanionSessionRequest>(
      avatars + "StartCompanionSession",
      forCaller<zorb_api::StartCompanionSessionRequest>(who, [store](const zorb_api::StartCompanionSessionRequest& req,
                                                                     const std::string& user) {
        if (req.companion_id().empty()) return CallPlan::failure(StatusCode::INVALID_ARGUMENT, "companion_id is empty");
        std::lock_guard lock(store->mutex);
        store->startedSessions.insert(user + "/" + req.companion_id());
        return CallPlan::reply(zorb_api::StartCompanionSessionResponse());
      }));
  router.route<zorb_api::EndCompanionSessionRequest>(
      avatars + "EndCompanionSession",
      forCaller<zorb_api::EndCompanionSessionRequest>(who, [store](const zorb_api::EndCompanionSessionRequest& req,
                                                                   const std::string& user) {
        if (req.companion_id().empty()) return CallPlan::failure(StatusCode::INVALID_ARGUMENT, "companion_id is empty");
        std::lock_guard lock(store->mutex);
        if (!req.conversation_id().empty()) {
          auto& list = store->companionConversations[user];
          zorb_api::CompanionConversation* entry = nullptr;
          for (auto& c : list) {
            if (c.conversation_id() == req.conversation_id()) entry = &c;
          }
          if (!entry) {
            entry = &list.emplace_back();
            entry->set_companion_id(req.companion_id());
            entry->set_conversation_id(req.conversation_id());
            entry->set_started_at(nowSeconds());
          }
          entry->set_updated_at(nowSeconds());
        }
        zorb_api::EndCompanionSessionResponse r;
        r.set_followup_scheduled_time(nowSeconds() + 24 * 3600);
        return CallPlan::reply(r);
      }));
  router.route<zorb_api::CreateVanePersonalisationRequest>(
      avatars + "CreateVanePersonalisation",
      forCaller<zorb_api::CreateVanePersonalisationRequest>(
          who, [](const zorb_api::CreateVanePersonalisationRequest&, const std::string& user) {
            zorb_api::CreateVanePersonalisationResponse r;
            r.set_profile("A development profile for " + user + ".");
            return CallPlan::reply(r);
          }));
  router.route<zorb_api::GetCompanionConversationsRequest>(
      avatars + "GetCompanionConversations",
      forCaller<zorb_api::GetCompanionConversationsRequest>(
          who, [store](const zorb_api::GetCompanionConversationsRequest&, const std::string& user) {
            std::lock_guard lock(store->mutex);
            zorb_api::GetCompanionConversationsResponse r;
            for (const auto& c : store->companionConversations[user]) *r.add_conversations() = c;
            return CallPlan::reply(r);
          }));
  return [store](const std::vector<SeededMediaPost>& seeded) {
    std::lock_guard lock(store->mutex);
    std::vector<zorb_api::MediaPost> posts;
    // Each a minute older than the next, the last a day ago.
    std::int64_t when = nowSeconds() - 86400 - 60 * static_cast<std::int64_t>(seeded.size());
    for (const auto& seed : seeded) {
      zorb_api::MediaPost post;
      post.set_id("public-" + std::to_string(store->next++));
      post.set_user_id("public");
      *post.mutable_create_time() = google::protobuf::util::TimeUtil::SecondsToTimestamp(when += 60);
      post.set_media_type(seed.isVideo ? zorb_api::MEDIA_POST_TYPE_VIDEO : zorb_api::MEDIA_POST_TYPE_IMAGE);
      post.set_media_url(seed.url);
      posts.push_back(std::move(post));
    }
    store->posts.insert(store->posts.begin(), posts.begin(), posts.end());
  };
}

}  // namespace zorb::devbackend
