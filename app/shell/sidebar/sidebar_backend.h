// SidebarBackend: the three remote procedures the sidebar calls itself:
// searching the history, moving a conversation to the recently deleted ones
// and retitling it. `ZorbSidebarBackend` forwards them to the session's
// backend; tests hand in a small fake.
//
// Threading: called on the main loop; the tasks complete there.
// Ownership: shared by the sidebar view models that use it.
//
//   auto backend = std::make_shared<ZorbSidebarBackend>([store] { return store->context().backend(); });
//   auto found = co_await backend->searchConversations("trip");
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "api/backend/call_outcome.h"
#include "api/backend/zorb_backend_protocol.h"
#include "app/models/conversation.h"
#include "platform/runtime/task.h"

namespace zorb::sidebar {

class SidebarBackend {
 public:
  virtual ~SidebarBackend() = default;
  // "list_conversations" with page size 60 and the text as search query;
  // the matches in the server's order.
  virtual runtime::Task<backend::CallOutcome<std::vector<models::Conversation>>> searchConversations(
      std::string text) = 0;
  // "soft_delete_conversation".
  virtual runtime::Task<backend::CallOutcome<backend::Done>> softDeleteConversation(std::string conversationID) = 0;
  // "update_conversation" with the new title.
  virtual runtime::Task<backend::CallOutcome<backend::Done>> updateConversation(std::string conversationID,
                                                                                std::string title) = 0;
};

class ZorbSidebarBackend final : public SidebarBackend {
 public:
  using Provider = std::function<std::shared_ptr<backend::ZorbBackendProtocol>()>;
  explicit ZorbSidebarBackend(Provider provider) : provider_(std::move(provider)) {}

  runtime::Task<backend::CallOutcome<std::vector<models::Conversation>>> searchConversations(
      std::string text) override;
  runtime::Task<backend::CallOutcome<backend::Done>> softDeleteConversation(std::string conversationID) override;
  runtime::Task<backend::CallOutcome<backend::Done>> updateConversation(std::string conversationID,
                                                                        std::string title) override;

 private:
  Provider provider_;
};

}  // namespace zorb::sidebar
