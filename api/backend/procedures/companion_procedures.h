// CompanionProcedures: the backend's companion procedures: starting and
// ending a companion session, the social network's personalisation and the
// conversations the user has with each companion.
//
// Every operation sends a copy of the session headers with a fresh
// "x-orda-request-id" and runs through the tracked call; failures come back
// as `CallOutcome` values.
//
// Threading: any method may be called from any thread. Ownership: held by
// `ZorbBackend`; a started call keeps its transport alive.
//
//   co_await backend->companions().startAvatarsSession(companionID, std::nullopt);
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "api/backend/call_outcome.h"
#include "app/models/companion_session_message.h"
#include "app/models/friend_conversation.h"
#include "platform/runtime/task.h"

namespace zorb_api {
class AvatarsClientInterface;
}  // namespace zorb_api

namespace zorb::backend {

class BackendChannel;

class CompanionProcedures {
 public:
  explicit CompanionProcedures(std::shared_ptr<BackendChannel> channel);

  runtime::Task<CallOutcome<Done>> startAvatarsSession(std::string companionID, std::optional<std::string> followupID);
  // Sends the session's transcript, in order.
  runtime::Task<CallOutcome<Done>> endAvatarsSession(std::string companionID, std::string companionPrompt,
                                                     std::vector<models::CompanionSessionMessage> messages,
                                                     std::string conversationID);
  runtime::Task<CallOutcome<Done>> createVanePersonalisation();
  runtime::Task<CallOutcome<std::vector<models::FriendConversation>>> getCompanionConversations();

 private:
  std::shared_ptr<BackendChannel> channel_;
  std::shared_ptr<zorb_api::AvatarsClientInterface> avatars_;
};

}  // namespace zorb::backend
