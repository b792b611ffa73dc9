#include "tools/devbackend/history_routes.h"

#include <google/protobuf/empty.pb.h>

#include <cstdlib>

#include "zorb_api/chat.pb.h"
#include "zorb_api/chat_management.pb.h"

namespace zorb::devbackend {

using google::protobuf::Empty;
using grpc::StatusCode;

void addHistoryRoutes(CallRouter& router, ChatStore& chats, CallerResolver who) {
  ChatStore* chat = &chats;
  const std::string path = "/zorb_api.Chat/";

  router.route<zorb_api::SoftDeleteConversationRequest>(
      path + "SoftDeleteConversation",
      forCaller<zorb_api::SoftDeleteConversationRequest>(
          who, [chat](const zorb_api::SoftDeleteConversationRequest& req, const std::string& user) {
            if (!chat->softDelete(user, req.conversation_id())) {
              return CallPlan::failure(StatusCode::NOT_FOUND, "conversation not found");
            }
            return CallPlan::reply(Empty());
          }));
  router.route<zorb_api::SoftDeleteAllConversationsRequest>(
      path + "SoftDeleteAllConversations",
      forCaller<zorb_api::SoftDeleteAllConversationsRequest>(
          who, [chat](const zorb_api::SoftDeleteAllConversationsRequest&, const std::string& user) {
            chat->softDeleteAll(user);
            return CallPlan::reply(Empty());
          }));
  router.route<zorb_api::ListSoftDeletedConversationsRequest>(
      path + "ListSoftDeletedConversations",
      forCaller<zorb_api::ListSoftDeletedConversationsRequest>(
          who, [chat](const zorb_api::ListSoftDeletedConversationsRequest& req, const std::string& user) {
            auto all = chat->deletedConversations(user);
            std::size_t start = 0;
            if (req.has_page_token()) start = std::strtoul(req.page_token().c_str(), nullptr, 10);
            const std::size_t size = req.page_size() > 0 ? static_cast<std::size_t>(req.page_size()) : 20;
            zorb_api::ListSoftDeletedConversationsResponse r;
            for (std::size_t i = start; i < all.size() && i < start + size; ++i) *r.add_conversations() = all[i];
            if (start + size < all.size()) r.set_next_page_token(std::to_string(start + size));
            return CallPlan::reply(r);
          }));
  router.route<zorb_api::RestoreSoftDeletedConversationRequest>(
      path + "RestoreSoftDeletedConversation",
      forCaller<zorb_api::RestoreSoftDeletedConversationRequest>(
          who, [chat](const zorb_api::RestoreSoftDeletedConversationRequest& req, const std::string& user) {
            if (!chat->restore(user, req.conversation_id())) {
              return CallPlan::failure(StatusCode::NOT_FOUND, "no deleted conversation with this id");
            }
            return CallPlan::reply(Empty());
          }));
}

}  // namespace zorb::devbackend
