// Sharing and memory procedures.
#include "api/backend/procedures/sharing_procedures.h"

#include "api/backend/backend_channel.h"
#include "api/backend/conversions/share_link_conversion.h"
#include "api/backend/procedures/call_conversion.h"
#include "google/protobuf/empty.pb.h"
#include "platform/foundation/url.h"
#include "zorb_api/chat_management.pb.h"
#include "zorb_api/chat_service.zorb.h"

namespace zorb::backend {

using google::protobuf::Empty;

// Makes, opens, lists and deletes share links and reads or deletes conversation memories, all
// through tracked calls on one chat client. Each method copies what it needs into its closure, so
// no closure refers back to this object. Both ways of opening a link end in
// `sharedConversationOf`, which uses the context, hooks and clock kept here. The context and the
// client are taken from `channel_`, which must therefore stay declared before them.
SharingProcedures::SharingProcedures(std::shared_ptr<BackendChannel> channel, ConversionHooks hooks,
                                     std::string webAppBaseURL, runtime::Clock* clock)
    : channel_(std::move(channel)),
      context_(channel_->context()),
      chat_(std::make_shared<zorb_api::ChatClient>(channel_->protocolClient())),
      hooks_(std::move(hooks)),
      webAppBaseURL_(std::move(webAppBaseURL)),
      clock_(clock) {}

runtime::Task<CallOutcome<std::string>> SharingProcedures::shareConversation(std::string conversationID,
                                                                       std::string responseID) {
  auto chat = chat_;
  auto base = webAppBaseURL_;
  return channel_->tracked<std::string>("share_conversation", [=](const rpc::Headers& h) {
    zorb_api::ShareConversationRequest request;
    request.set_conversation_id(conversationID);
    request.set_response_id(responseID);
    // Both switches are always sent as off; callers cannot choose either.
    request.set_share_with_team_members(false);
    request.set_share_publicly(false);
    return convertCall<std::string>(
        chat->shareConversation(request, h), [base, responseID](const zorb_api::ShareConversationResponse& r) {
          // Must come before the address is built: an empty id would give an address ending in
          // "/share/", which could still parse as a URL.
          if (r.share_link_id().empty()) {
            return failure<std::string>(std::string("Failed to generate share link: no URL from backend"));
          }
          // The parts are joined as they are: an id of "abc" gives the base followed by
          // "/share/abc". The base must not end in a slash, or the address gets two, and the id is
          // not percent-encoded.
          std::string address = base + "/share/" + r.share_link_id();
          if (!foundation::Url::parse(address).ok()) {
            return failure<std::string>("Invalid URL: " + responseID);
          }
          return ok(std::move(address));
        });
  });
}

namespace {

// A shared conversation as the app keeps it: a fresh local id, the link's
// id, the title "Shared Conversation", made now; responses that do not
// convert are left out.
models::Conversation sharedConversationOf(const zorb_api::GetShareLinkResponse& r, const std::string& shareLinkID,
                                          BackendContext& ctx, const ConversionHooks& hooks,
                                          runtime::Clock& clock) {
  std::vector<models::Message> messages;
  for (const auto& response : r.responses()) {
    // Messages keep the order of the reply. A response that does not convert is skipped without
    // failing the call, so a link with no convertible response opens as an empty conversation.
    if (auto m = messageFromResponse(response, true, ctx, hooks)) messages.push_back(std::move(*m));
  }
  models::Conversation::Fields f;
  f.shareLinkID = shareLinkID;
  f.title = "Shared Conversation";
  // The clock is read once, so the creation time and the date given to the constructor are the
  // same instant.
  const models::Date now = models::Date::now(clock);
  f.createTime = now;
  return models::Conversation(std::move(f), std::move(messages), now);
}

}  // namespace

// Uses the procedure that raises the link's view count, so loading the same link again belongs in
// `getShareLink`. Both run under the tracked name "get_share_link", which does not tell them
// apart.
runtime::Task<CallOutcome<models::Conversation>> SharingProcedures::getSharedConversation(std::string shareLinkID) {
  auto chat = chat_;
  auto ctx = context_;
  auto hooks = hooks_;
  auto clock = clock_;
  return channel_->tracked<models::Conversation>("get_share_link", [=](const rpc::Headers& h) {
    zorb_api::GetShareLinkRequest request;
    request.set_share_link_id(shareLinkID);
    return convertCall<models::Conversation>(
        chat->getShareLinkAndIncrementViewCount(request, h), [=](const zorb_api::GetShareLinkResponse& r) {
          // The closure shares ownership of the context and client, but the clock is a raw pointer
          // and must outlive any running call.
          return ok(sharedConversationOf(r, shareLinkID, *ctx, hooks, *clock));
        });
  });
}

// Differs from `getSharedConversation` only in the procedure called. The conversion is the same,
// so a change to `sharedConversationOf` affects both.
runtime::Task<CallOutcome<models::Conversation>> SharingProcedures::getShareLink(std::string shareLinkID) {
  auto chat = chat_;
  auto ctx = context_;
  auto hooks = hooks_;
  auto clock = clock_;
  return channel_->tracked<models::Conversation>("get_share_link", [=](const rpc::Headers& h) {
    zorb_api::GetShareLinkRequest request;
    request.set_share_link_id(shareLinkID);
    return convertCall<models::Conversation>(chat->getShareLink(request, h), [=](const zorb_api::GetShareLinkResponse& r) {
      return ok(sharedConversationOf(r, shareLinkID, *ctx, hooks, *clock));
    });
  });
}

runtime::Task<CallOutcome<Done>> SharingProcedures::askToShareConversation(std::string conversationID) {
  auto chat = chat_;
  // The tracked name differs from the method's name, so this call has to be looked for as
  // "ask_to_share_responses".
  return channel_->tracked<Done>("ask_to_share_responses", [chat, conversationID](const rpc::Headers& h) {
    zorb_api::AskToShareConversationRequest request;
    request.set_conversation_id(conversationID);
    return convertCall<Done>(chat->askToShareConversation(request, h), [](const Empty&) { return ok(Done{}); });
  });
}

runtime::Task<CallOutcome<ShareLinkPage>> SharingProcedures::listShareLinks(
    std::int64_t pageSize, std::optional<std::string> pageToken, bool sharedWithMe) {
  auto chat = chat_;
  return channel_->tracked<ShareLinkPage>("list_share_links", [chat, pageSize, pageToken, sharedWithMe](const rpc::Headers& h) {
    zorb_api::ListShareLinksRequest request;
    // The page size is passed on unchecked, zero and negative values included.
    request.set_page_size(pageSize);
    request.set_shared_with_me(sharedWithMe);
    request.set_order_by(zorb_api::LIST_SHARE_LINKS_ORDER_BY_INVALID);
    if (pageToken && !pageToken->empty()) request.set_page_token(*pageToken);
    return convertCall<ShareLinkPage>(chat->listShareLinks(request, h), [](const zorb_api::ListShareLinksResponse& r) {
      ShareLinkPage page;
      // No sorting is done here: links stay in the order of the reply.
      for (const auto& link : r.share_links()) page.shareLinks.push_back(shareLinkFromWire(link));
      // The wire marks the last page with an empty token, which becomes none here. Replies with
      // the tokens "a", "b" and "" give "a", "b" and none, so a caller can loop until there is no
      // token.
      if (!r.next_page_token().empty()) page.nextPageToken = r.next_page_token();
      return ok(std::move(page));
    });
  });
}

// Takes the bare link id, not the address that `shareConversation` returns; in that address the id
// is the part after "/share/".
runtime::Task<CallOutcome<Done>> SharingProcedures::deleteShareLink(std::string shareLinkID) {
  auto chat = chat_;
  return channel_->tracked<Done>("delete_share_link", [chat, shareLinkID](const rpc::Headers& h) {
    zorb_api::DeleteShareLinkRequest request;
    request.set_share_link_id(shareLinkID);
    return convertCall<Done>(chat->deleteShareLink(request, h), [](const Empty&) { return ok(Done{}); });
  });
}

// Ids are sent as given, with duplicates kept, and an empty list still makes a request. The reply
// is not matched against them, so callers should pair memories by the conversation id in each one
// and not by position.
runtime::Task<CallOutcome<std::vector<models::MemoryReferenceRaw>>> SharingProcedures::getMemory(
    std::vector<std::string> conversationIDs) {
  auto chat = chat_;
  using Refs = std::vector<models::MemoryReferenceRaw>;
  return channel_->tracked<Refs>("get_memory", [chat, conversationIDs](const rpc::Headers& h) {
    zorb_api::GetMemoryRequest request;
    for (const auto& id : conversationIDs) request.add_conversation_ids(id);
    return convertCall<Refs>(chat->getMemory(request, h), [](const zorb_api::GetMemoryResponse& r) {
      Refs refs;
      for (const auto& m : r.memories()) refs.push_back({m.convo_id(), m.convo_summary()});
      return ok(std::move(refs));
    });
  });
}

runtime::Task<CallOutcome<Done>> SharingProcedures::deleteMemory(std::string conversationID) {
  auto chat = chat_;
  return channel_->tracked<Done>("delete_memory", [chat, conversationID](const rpc::Headers& h) {
    zorb_api::DeleteMemoryRequest request;
    // The request can hold several ids but this method sends one, so deleting the memories of
    // three conversations takes three calls.
    request.add_conversation_ids(conversationID);
    return convertCall<Done>(chat->deleteMemory(request, h), [](const Empty&) { return ok(Done{}); });
  });
}

}  // namespace zorb::backend
