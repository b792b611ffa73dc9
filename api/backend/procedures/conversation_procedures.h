// ConversationProcedures: the backend's conversation procedures: making,
// loading, listing, searching, titling, starring, stopping, cloning and
// deleting conversations, their replies, and attachment uploads.
//
// Every operation sends a copy of the session headers with a fresh
// "x-orda-request-id" and runs through the tracked call; failures come back
// as `CallOutcome` values. Loaded conversations carry their current trail;
// list titles lose their asterisks.
//
// Threading: any method may be called from any thread. Ownership: held by
// `ZorbBackend`; a started call keeps its transport alive. Keep the backend
// alive while awaiting `getConversation`, which reads this group between its
// two calls.
//
//   CallOutcome<std::string> id = co_await backend->conversations().createConversation("normal", false);
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "api/backend/call_outcome.h"
#include "api/backend/streams/response_conversion.h"
#include "app/models/conversation.h"
#include "app/models/conversation_metadata.h"
#include "app/models/uploaded_file.h"
#include "platform/runtime/task.h"

namespace zorb_api {
class ChatClient;
class FileMetadata;
}  // namespace zorb_api

namespace zorb::backend {

class BackendChannel;

struct ConversationPage {
  std::vector<models::Conversation> conversations;
  std::optional<std::string> nextPageToken;
};

class ConversationProcedures {
 public:
  // `hooks` turn loaded replies into messages.
  ConversationProcedures(std::shared_ptr<BackendChannel> channel, ConversionHooks hooks);

  runtime::Task<CallOutcome<std::string>> createConversation(std::string systemPromptName, bool temporary);
  runtime::Task<CallOutcome<models::Conversation>> getConversation(std::string conversationID);
  runtime::Task<CallOutcome<ConversationPage>> listConversations(int pageSize, std::optional<std::string> pageToken,
                                                                 std::optional<bool> starred);
  runtime::Task<CallOutcome<std::vector<models::Conversation>>> searchConversations(std::string query);
  runtime::Task<CallOutcome<models::ConversationMetadata>> getConversationMetadata(std::string conversationID);
  runtime::Task<CallOutcome<std::vector<models::Message>>> loadResponses(std::string conversationID,
                                                                         std::vector<std::string> responseIDs);
  runtime::Task<CallOutcome<std::string>> generateTitle(std::string conversationID,
                                                        std::optional<std::string> leafResponseID);
  runtime::Task<CallOutcome<Done>> updateConversation(std::string conversationID, std::optional<std::string> title);
  runtime::Task<CallOutcome<Done>> updateConversationFromStore(std::string conversationID, bool starred);
  runtime::Task<CallOutcome<Done>> stopConversationInflightResponses(std::string conversationID);
  runtime::Task<CallOutcome<models::Conversation>> cloneConversation(std::string shareLinkID);
  runtime::Task<CallOutcome<Done>> softDeleteConversation(std::string conversationID);
  runtime::Task<CallOutcome<Done>> deleteConversation(std::string conversationID);
  runtime::Task<CallOutcome<Done>> softDeleteAllConversations();
  runtime::Task<CallOutcome<std::vector<models::Conversation>>> listSoftDeletedConversations();
  runtime::Task<CallOutcome<Done>> restoreSoftDeletedConversation(std::string conversationID);
  runtime::Task<CallOutcome<std::map<std::string, std::string>>> getConversationsBatch(
      std::vector<std::string> conversationIDs);
  // An attachment upload, or one of the image feature's when `isLumora`.
  runtime::Task<CallOutcome<zorb_api::FileMetadata>> uploadFile(std::optional<std::string> fileName,
                                                                std::optional<std::string> mimeType,
                                                                std::string content, bool makePublic, bool isLumora);
  // A chat attachment's upload (`uploadFile`, not public, the chat's own
  // source): the stored file's id and URI. Keep the backend alive until it
  // starts.
  runtime::Task<CallOutcome<models::UploadedFile>> uploadAttachment(std::optional<std::string> fileName,
                                                                    std::string mimeType, std::string content);

 private:
  std::shared_ptr<BackendChannel> channel_;
  std::shared_ptr<BackendContext> context_;
  std::shared_ptr<zorb_api::ChatClient> chat_;
  ConversionHooks hooks_;
};

}  // namespace zorb::backend
