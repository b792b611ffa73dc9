#include "tools/devbackend/sharing_routes.h"

#include <google/protobuf/empty.pb.h>
#include <google/protobuf/util/time_util.h>

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>

#include "tools/devbackend/reply_media.h"
#include "zorb_api/chat_extras.pb.h"
#include "zorb_api/chat_management.pb.h"

namespace zorb::devbackend {

using google::protobuf::Empty;
using grpc::StatusCode;

namespace {

struct SharingStore {
  std::mutex mutex;
  std::map<std::string, zorb_api::ShareLink> links;  // by id, with the snapshot in `shared_link`
  std::vector<std::string> order;                     // ids, oldest first
  std::set<std::pair<std::string, std::string>> forgotten;  // (user, conversation)
  int next = 1;
};

google::protobuf::Timestamp shareTimeNow() {
  return google::protobuf::util::TimeUtil::NanosecondsToTimestamp(
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
          .count());
}

CallPlan notFound(const char* what) { return CallPlan::failure(StatusCode::NOT_FOUND, what); }

// The failure a "[fault:...]" in `text` asks for, if any (call_plan.h).
std::optional<CallPlan> faultPlan(const std::string& text) {
  auto marker = faultTextInPrompt(text);
  auto fault = marker ? parseFault(*marker) : std::nullopt;
  if (!fault) return std::nullopt;
  if (fault->kind == Fault::Kind::status || fault->kind == Fault::Kind::trailersOnly) {
    return CallPlan::failure(fault->code, fault->message);
  }
  CallPlan plan = CallPlan::reply(Empty());
  fault->after = 0;
  plan.fault = fault;
  return plan;
}

// Makes `copy`, a copy of `source` in `owner`'s account, the owner's own: its
// generated pictures under the copy's addresses, and every attached file of
// somebody else copied into the owner's files (one copy per file) under the
// new id, so that nothing it shows is refused to its new owner.
void adoptCopy(FileStore& files, const std::string& owner, const zorb_api::Response& source,
               zorb_api::Response& copy) {
  copy.clear_generated_image_urls();
  for (const std::string& url : source.generated_image_urls()) {
    copy.add_generated_image_urls(generatedImageURLOfReply(url, copy.response_id()).value_or(url));
  }
  std::map<std::string, std::string> copiedFiles;  // the source's file id -> the owner's
  const auto ownFile = [&](const std::string& id) -> std::optional<std::string> {
    if (auto it = copiedFiles.find(id); it != copiedFiles.end()) return it->second;
    const auto file = files.file(id);
    if (!file || file->owner == owner) return std::nullopt;
    const std::string own = files.add(owner, file->name, file->mimeType, file->content).id;
    copiedFiles.emplace(id, own);
    return own;
  };
  for (auto& metadata : *copy.mutable_file_attachments_metadata()) {
    if (auto own = ownFile(metadata.file_metadata_id())) {
      metadata.set_file_metadata_id(*own);
      metadata.set_file_uri(FileStore::keyOf(*own));
    }
  }
  for (std::string& id : *copy.mutable_file_attachments()) {
    if (auto own = ownFile(id)) id = *own;
  }
  for (std::string& uri : *copy.mutable_file_uris()) {
    const auto id = FileStore::idFromPath("/" + uri);
    if (auto own = id ? ownFile(*id) : std::nullopt) uri = FileStore::keyOf(*own);
  }
}

}  // namespace

void addSharingRoutes(CallRouter& router, ChatStore& chats, FileStore& fileStore, CallerResolver who) {
  auto store = std::make_shared<SharingStore>();
  ChatStore* chat = &chats;
  FileStore* files = &fileStore;
  const std::string path = "/zorb_api.Chat/";

  router.route<zorb_api::ShareConversationRequest>(
      path + "ShareConversation",
      forCaller<zorb_api::ShareConversationRequest>(who, [store, chat](const zorb_api::ShareConversationRequest& req,
                                                                       const std::string& user) {
        auto conversation = chat->conversation(user, req.conversation_id());
        if (!conversation) return notFound("conversation not found");
        // The snapshot: the responses up to and including the shared one.
        zorb_api::GetShareLinkResponse snapshot;
        bool found = false;
        for (const auto& r : chat->responses(user, req.conversation_id())) {
          *snapshot.add_responses() = r;
          if (r.response_id() == req.response_id()) {
            found = true;
            break;
          }
        }
        if (!found) return notFound("response not found");
        *snapshot.mutable_conversation() = *conversation;
        std::lock_guard lock(store->mutex);
        zorb_api::ShareLink link;
        link.set_share_link_id("share-" + std::to_string(store->next++));
        link.set_conversation_id(req.conversation_id());
        link.set_response_id(req.response_id());
        link.set_is_public(req.share_publicly());
        *link.mutable_create_time() = shareTimeNow();
        link.set_orda_user_id(user);
        *link.mutable_shared_link() = std::move(snapshot);
        store->order.push_back(link.share_link_id());
        zorb_api::ShareConversationResponse r;
        r.set_share_link_id(link.share_link_id());
        store->links[link.share_link_id()] = std::move(link);
        return CallPlan::reply(r);
      }));

  router.route<zorb_api::GetShareLinkRequest>(
      path + "GetShareLinkAndIncrementViewCount",
      forCaller<zorb_api::GetShareLinkRequest>(who, [store](const zorb_api::GetShareLinkRequest& req, const std::string&) {
        std::lock_guard lock(store->mutex);
        auto it = store->links.find(req.share_link_id());
        if (it == store->links.end()) return notFound("share link not found");
        it->second.set_view_count(it->second.view_count() + 1);
        zorb_api::GetShareLinkResponse r = it->second.shared_link();
        r.set_view_count(it->second.view_count());
        return CallPlan::reply(r);
      }));

  // The plain read: the same snapshot, no view counted.
  router.route<zorb_api::GetShareLinkRequest>(
      path + "GetShareLink",
      forCaller<zorb_api::GetShareLinkRequest>(who, [store](const zorb_api::GetShareLinkRequest& req, const std::string&) {
        std::lock_guard lock(store->mutex);
        auto it = store->links.find(req.share_link_id());
        if (it == store->links.end()) return notFound("share link not found");
        zorb_api::GetShareLinkResponse r = it->second.shared_link();
        r.set_view_count(it->second.view_count());
        return CallPlan::reply(r);
      }));

  router.route<zorb_api::ListShareLinksRequest>(
      path + "ListShareLinks",
      forCaller<zorb_api::ListShareLinksRequest>(who, [store](const zorb_api::ListShareLinksRequest& req,
                                                              const std::string& user) {
        if (req.shared_with_me()) return CallPlan::reply(zorb_api::ListShareLinksResponse());  // nobody shares here
        std::lock_guard lock(store->mutex);
        std::vector<const zorb_api::ShareLink*> mine;
        for (auto it = store->order.rbegin(); it != store->order.rend(); ++it) {  // newest first
          auto link = store->links.find(*it);
          if (link != store->links.end() && link->second.orda_user_id() == user) mine.push_back(&link->second);
        }
        const std::size_t start = req.has_page_token() ? std::strtoul(req.page_token().c_str(), nullptr, 10) : 0;
        const std::size_t size = req.page_size() > 0 ? static_cast<std::size_t>(req.page_size()) : 50;
        zorb_api::ListShareLinksResponse r;
        for (std::size_t i = start; i < mine.size() && i < start + size; ++i) {
          zorb_api::ShareLink summary = *mine[i];
          summary.clear_shared_link();
          *r.add_share_links() = std::move(summary);
        }
        if (start + size < mine.size()) r.set_next_page_token(std::to_string(start + size));
        return CallPlan::reply(r);
      }));

  // Anyone holding a link copies its snapshot into their own account.
  router.route<zorb_api::CloneConversationRequest>(
      path + "CloneConversation",
      forCaller<zorb_api::CloneConversationRequest>(who, [store, chat, files](const zorb_api::CloneConversationRequest& req,
                                                                              const std::string& user) {
        zorb_api::GetShareLinkResponse snapshot;
        {
          std::lock_guard lock(store->mutex);
          auto it = store->links.find(req.share_link_id());
          if (it == store->links.end()) return notFound("share link not found");
          snapshot = it->second.shared_link();
        }
        std::vector<zorb_api::Response> responses(snapshot.responses().begin(), snapshot.responses().end());
        std::vector<zorb_api::Response> copied;
        zorb_api::CloneConversationResponse r;
        const auto adopt = [files, &user](const zorb_api::Response& source, zorb_api::Response& copy) {
          adoptCopy(*files, user, source, copy);
        };
        *r.mutable_conversation() = chat->importConversation(user, snapshot.conversation(), responses, copied, adopt);
        for (auto& response : copied) *r.add_responses() = std::move(response);
        return CallPlan::reply(r);
      }));

  router.route<zorb_api::DeleteShareLinkRequest>(
      path + "DeleteShareLink",
      forCaller<zorb_api::DeleteShareLinkRequest>(who, [store](const zorb_api::DeleteShareLinkRequest& req,
                                                               const std::string& user) {
        std::lock_guard lock(store->mutex);
        auto it = store->links.find(req.share_link_id());
        if (it == store->links.end() || it->second.orda_user_id() != user) return notFound("share link not found");
        store->links.erase(it);
        return CallPlan::reply(Empty());
      }));

  router.route<zorb_api::AskToShareConversationRequest>(
      path + "AskToShareConversation",
      forCaller<zorb_api::AskToShareConversationRequest>(who, [](const zorb_api::AskToShareConversationRequest& req,
                                                                 const std::string&) {
        if (req.conversation_id().empty()) return notFound("conversation not found");
        return CallPlan::reply(Empty());  // the owner would be asked
      }));

  router.route<zorb_api::GetMemoryRequest>(
      path + "GetMemory",
      forCaller<zorb_api::GetMemoryRequest>(who, [store, chat](const zorb_api::GetMemoryRequest& req,
                                                               const std::string& user) {
        zorb_api::GetMemoryResponse r;
        for (const auto& id : req.conversation_ids()) {
          auto conversation = chat->conversation(user, id);
          if (!conversation) continue;
          {
            std::lock_guard lock(store->mutex);
            if (store->forgotten.count({user, id})) continue;
          }
          auto* memory = r.add_memories();
          memory->set_convo_id(id);
          memory->set_convo_summary("A conversation about " + conversation->title());
        }
        return CallPlan::reply(r);
      }));

  router.route<zorb_api::DeleteMemoryRequest>(
      path + "DeleteMemory",
      forCaller<zorb_api::DeleteMemoryRequest>(who, [store, chat](const zorb_api::DeleteMemoryRequest& req,
                                                                  const std::string& user) {
        // Only the caller's own conversations can be forgotten; one whose
        // title holds "[fault:...]" fails the call with that fault.
        for (const auto& id : req.conversation_ids()) {
          auto conversation = chat->conversation(user, id);
          if (!conversation) return notFound("conversation not found");
          if (auto plan = faultPlan(conversation->title())) return std::move(*plan);
        }
        std::lock_guard lock(store->mutex);
        for (const auto& id : req.conversation_ids()) store->forgotten.insert({user, id});
        return CallPlan::reply(Empty());
      }));
}

}  // namespace zorb::devbackend
