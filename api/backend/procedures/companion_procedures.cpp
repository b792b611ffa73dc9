// The companion procedures: starting and ending a companion session, the
// social network's personalisation and the companions' conversations.
#include "api/backend/procedures/companion_procedures.h"

#include "api/backend/backend_channel.h"
#include "api/backend/conversions/companion_message_conversion.h"
#include "api/backend/procedures/call_conversion.h"
#include "zorb_api/avatars.pb.h"
#include "zorb_api/avatars_service.zorb.h"

namespace zorb::backend {

// `avatars_` is built from the member `channel_`, since the parameter is already moved from;
// `channel_` has to remain the first of the two in the class.
CompanionProcedures::CompanionProcedures(std::shared_ptr<BackendChannel> channel)
    : channel_(std::move(channel)), avatars_(std::make_shared<zorb_api::AvatarsClient>(channel_->protocolClient())) {}

runtime::Task<CallOutcome<Done>> CompanionProcedures::startAvatarsSession(std::string companionID,
                                                                 std::optional<std::string> followupID) {
  auto client = avatars_;
  return channel_->tracked<Done>("start_avatars_session", [client, companionID, followupID](const rpc::Headers& h) {
    zorb_api::StartCompanionSessionRequest request;
    request.set_companion_id(companionID);
    // Without a follow-up the field is left untouched, while a given but empty id is still set.
    if (followupID) request.set_followup_id(*followupID);
    return convertCall<Done>(client->startCompanionSession(request, h),
                             [](const zorb_api::StartCompanionSessionResponse&) { return ok(Done{}); });
  });
}

runtime::Task<CallOutcome<Done>> CompanionProcedures::endAvatarsSession(std::string companionID, std::string companionPrompt,
                                                               std::vector<models::CompanionSessionMessage> messages,
                                                               std::string conversationID) {
  auto client = avatars_;
  // The default capture copies every local the body uses, the whole message list included. The
  // body must keep using the local `client`: naming `avatars_` here would silently capture `this`
  // and tie the running call to this object's lifetime.
  return channel_->tracked<Done>("end_avatars_session", [=](const rpc::Headers& h) {
    zorb_api::EndCompanionSessionRequest request;
    request.set_companion_id(companionID);
    request.set_companion_prompt(companionPrompt);
    // Each pass appends one wire message, so the conversation keeps its order; an empty list sends
    // a request without messages.
    for (const auto& m : messages) *request.add_messages() = companionMessageToWire(m);
    request.set_conversation_id(conversationID);
    return convertCall<Done>(client->endCompanionSession(request, h),
                             [](const zorb_api::EndCompanionSessionResponse&) { return ok(Done{}); });
  });
}

// Takes no input and hands nothing back beyond success or failure, as the reply's content is
// ignored.
runtime::Task<CallOutcome<Done>> CompanionProcedures::createVanePersonalisation() {
  auto client = avatars_;
  return channel_->tracked<Done>("create_vane_personalisation", [client](const rpc::Headers& h) {
    zorb_api::CreateVanePersonalisationRequest request;  // the companion id is sent empty
    return convertCall<Done>(client->createVanePersonalisation(request, h),
                             [](const zorb_api::CreateVanePersonalisationResponse&) { return ok(Done{}); });
  });
}

runtime::Task<CallOutcome<std::vector<models::FriendConversation>>> CompanionProcedures::getCompanionConversations() {
  auto client = avatars_;
  using Friends = std::vector<models::FriendConversation>;
  return channel_->tracked<Friends>("get_companion_conversations", [client](const rpc::Headers& h) {
    return convertCall<Friends>(
        client->getCompanionConversations(zorb_api::GetCompanionConversationsRequest(), h),
        [](const zorb_api::GetCompanionConversationsResponse& r) {
          Friends friends;
          // The values are matched by position, companion id first and conversation id second.
          // Both are texts, so changing the order of the fields in `FriendConversation` could swap
          // them without a compile error. The list keeps the reply's order, and no conversations
          // give an empty list as a success.
          for (const auto& c : r.conversations()) friends.push_back({c.companion_id(), c.conversation_id()});
          return ok(std::move(friends));
        });
  });
}

}  // namespace zorb::backend
