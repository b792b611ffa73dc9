/*
 * Registers one call that looks up several of the caller's conversations and answers with those
 * the store finds.
 */
#include "tools/devbackend/conversation_batch_routes.h"

#include <set>

#include "zorb_api/chat.pb.h"

namespace zorb::devbackend {

void addConversationBatchRoutes(CallRouter& router, ChatStore& chats, CallerResolver who) {
  ChatStore* chat = &chats;
  router.route<zorb_api::GetConversationsRequest>(
      "/zorb_api.Chat/GetConversations",
      forCaller<zorb_api::GetConversationsRequest>(
          who, [chat](const zorb_api::GetConversationsRequest& req, const std::string& user) {
            zorb_api::GetConversationsResponse r;
            std::set<std::string> seen;
            for (const std::string& id : req.conversation_ids()) {
              // Insertion fails for an id already seen, so the ids a, b, a are looked up as a, b
              // and the reply keeps that order.
              if (id.empty() || !seen.insert(id).second) continue;
              if (auto c = chat->conversation(user, id)) *r.add_conversations() = std::move(*c);
            }
            return CallPlan::reply(r);
          }));
}

}  // namespace zorb::devbackend
