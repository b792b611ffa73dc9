// SharingProcedures: the backend's sharing and memory procedures: share
// links of conversations (making, opening, listing, deleting, asking for
// one) and the memories the assistant keeps of conversations.
//
// Every operation sends a copy of the session headers with a fresh
// "x-orda-request-id" and runs through the tracked call; failures come back
// as `CallOutcome` values. The share address is the web app's base URL,
// "/share/" and the link id. An empty page token is not sent.
//
// Threading: any method may be called from any thread. Ownership: held by
// `ZorbBackend`; a started call keeps its transport alive.
//
//   CallOutcome<std::string> url = co_await backend->sharing().shareConversation(conversationID, responseID);
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "api/backend/call_outcome.h"
#include "api/backend/streams/response_conversion.h"
#include "app/models/conversation.h"
#include "app/models/memory_reference_raw.h"
#include "app/models/share_link.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/task.h"

namespace zorb_api {
class ChatClient;
}  // namespace zorb_api

namespace zorb::backend {

class BackendChannel;

struct ShareLinkPage {
  std::vector<models::ShareLink> shareLinks;
  // None on the last page.
  std::optional<std::string> nextPageToken;
};

class SharingProcedures {
 public:
  // `hooks` turn shared replies into messages; `webAppBaseURL` starts share
  // addresses; `clock` dates opened shared conversations.
  SharingProcedures(std::shared_ptr<BackendChannel> channel, ConversionHooks hooks, std::string webAppBaseURL,
                    runtime::Clock* clock);

  runtime::Task<CallOutcome<std::string>> shareConversation(std::string conversationID, std::string responseID);
  runtime::Task<CallOutcome<models::Conversation>> getSharedConversation(std::string shareLinkID);
  // The same conversation through the plain share-link procedure, which
  // does not count a view (the app's shared conversation screen).
  runtime::Task<CallOutcome<models::Conversation>> getShareLink(std::string shareLinkID);
  runtime::Task<CallOutcome<Done>> askToShareConversation(std::string conversationID);
  runtime::Task<CallOutcome<ShareLinkPage>> listShareLinks(std::int64_t pageSize, std::optional<std::string> pageToken,
                                                           bool sharedWithMe);
  runtime::Task<CallOutcome<Done>> deleteShareLink(std::string shareLinkID);
  runtime::Task<CallOutcome<std::vector<models::MemoryReferenceRaw>>> getMemory(
      std::vector<std::string> conversationIDs);
  runtime::Task<CallOutcome<Done>> deleteMemory(std::string conversationID);

 private:
  std::shared_ptr<BackendChannel> channel_;
  std::shared_ptr<BackendContext> context_;
  std::shared_ptr<zorb_api::ChatClient> chat_;
  ConversionHooks hooks_;
  std::string webAppBaseURL_;
  runtime::Clock* clock_ = nullptr;
};

}  // namespace zorb::backend
