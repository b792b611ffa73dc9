// The catalogue rows of the chat service.
#include "api/backend/procedures/catalogue_rows.h"

#include "zorb_api/chat_management.pb.h"

namespace zorb::backend::catalogue {

// Each row names the service, an event name, the RPC method and a call that reaches it. Names may
// repeat, since getConversationMetadata and getConversation both use GetConversation. The event
// name can't be derived from the method: get_share_link also covers
// GetShareLinkAndIncrementViewCount. The list_responses row needs the conversation that exists,
// and lists two start events because getConversation fetches the conversation first and its
// responses after. Its lambda copies the id, so the rows may outlive the argument. New rows that
// need that conversation belong above soft_delete_all_conversations, as the order of the list
// matters.
std::vector<Row> chatRows(const std::string& conversation) {
  return {
      {"zorb_api.Chat", "create_conversation", "CreateConversation",
       [](ZorbBackend& b) { return succeeds(b.conversations().createConversation("", true)); }},
      {"zorb_api.Chat", "generate_title", "GenerateTitle",
       [](ZorbBackend& b) { return succeeds(b.conversations().generateTitle("x", "leaf")); }},
      {"zorb_api.Chat", "get_conversation", "GetConversation",
       [](ZorbBackend& b) { return succeeds(b.conversations().getConversationMetadata("x")); }},
      {"zorb_api.Chat", "get_conversation", "GetConversation",
       [](ZorbBackend& b) { return succeeds(b.conversations().getConversation("x")); }},
      {"zorb_api.Chat", "list_conversations", "ListConversations",
       [](ZorbBackend& b) { return succeeds(b.conversations().listConversations(5, std::nullopt, true)); }},
      {"zorb_api.Chat", "list_conversations", "ListConversations",
       [](ZorbBackend& b) { return succeeds(b.conversations().searchConversations("q")); }},
      {"zorb_api.Chat", "get_conversations_batch", "GetConversations",
       [](ZorbBackend& b) {
         // Two ids travel in one call, so the row expects a single GetConversations, in the
         // plural, and not one GetConversation for each id. Its event name has the ending _batch,
         // which the RPC method lacks.
         return succeeds(b.conversations().getConversationsBatch({"x", "y"}));
       }},
      {"zorb_api.Chat", "update_conversation", "UpdateConversation",
       [](ZorbBackend& b) { return succeeds(b.conversations().updateConversation("x", "t")); }},
      {"zorb_api.Chat", "update_conversation", "UpdateConversation",
       [](ZorbBackend& b) { return succeeds(b.conversations().updateConversationFromStore("x", false)); }},
      {"zorb_api.Chat", "soft_delete_conversation", "SoftDeleteConversation",
       [](ZorbBackend& b) { return succeeds(b.conversations().softDeleteConversation("x")); }},
      {"zorb_api.Chat", "delete_conversation", "DeleteConversation",
       [](ZorbBackend& b) { return succeeds(b.conversations().deleteConversation("x")); }},
      {"zorb_api.Chat", "list_soft_deleted_conversation", "ListSoftDeletedConversations",
       [](ZorbBackend& b) { return succeeds(b.conversations().listSoftDeletedConversations()); }},
      {"zorb_api.Chat", "restore_soft_deleted_conversation", "RestoreSoftDeletedConversation",
       [](ZorbBackend& b) { return succeeds(b.conversations().restoreSoftDeletedConversation("x")); }},
      {"zorb_api.Chat", "clone_conversation", "CloneConversation",
       [](ZorbBackend& b) { return succeeds(b.conversations().cloneConversation("share")); }},
      {"zorb_api.Chat", "stop_conversation_inflight_responses", "StopConversationInflightResponses",
       [](ZorbBackend& b) { return succeeds(b.conversations().stopConversationInflightResponses("x")); }},
      {"zorb_api.Chat",
       "list_responses",
       "ListResponses",
       [conversation](ZorbBackend& b) { return succeeds(b.conversations().getConversation(conversation)); },
       Json::object(),
       {"get_conversation_start", "list_responses_start"}},
      // After every row that needs the conversation made above: it deletes it.
      {"zorb_api.Chat", "soft_delete_all_conversations", "SoftDeleteAllConversations",
       [](ZorbBackend& b) { return succeeds(b.conversations().softDeleteAllConversations()); }},
      {"zorb_api.Chat", "load_responses", "LoadResponses",
       [](ZorbBackend& b) { return succeeds(b.conversations().loadResponses("x", {"r"})); }},
      {"zorb_api.Chat", "read_response", "ReadResponse",
       [](ZorbBackend& b) { return succeeds(b.replies().readResponseTracked("r")); }},
      {"zorb_api.Chat", "upload_file", "UploadFile",
       [](ZorbBackend& b) { return succeeds(b.conversations().uploadFile("a.png", "image/png", "png", false, true)); },
       Json{{"is_lumora", true}}},
      {"zorb_api.Chat", "run_code", "RunCode",
       [](ZorbBackend& b) { return succeeds(b.assistant().runCode({.language = "latex", .code = "\\documentclass{article}"})); }},
      {"zorb_api.Chat", "share_conversation", "ShareConversation",
       [](ZorbBackend& b) { return succeeds(b.sharing().shareConversation("x", "r")); }},
      {"zorb_api.Chat", "ask_to_share_responses", "AskToShareConversation",
       [](ZorbBackend& b) { return succeeds(b.sharing().askToShareConversation("x")); }},
      {"zorb_api.Chat", "get_share_link", "GetShareLinkAndIncrementViewCount",
       [](ZorbBackend& b) { return succeeds(b.sharing().getSharedConversation("s")); }},
      {"zorb_api.Chat", "get_share_link", "GetShareLink", [](ZorbBackend& b) { return succeeds(b.sharing().getShareLink("s")); }},
      {"zorb_api.Chat", "list_share_links", "ListShareLinks",
       [](ZorbBackend& b) { return succeeds(b.sharing().listShareLinks(50, std::nullopt, false)); }},
      {"zorb_api.Chat", "delete_share_link", "DeleteShareLink",
       [](ZorbBackend& b) { return succeeds(b.sharing().deleteShareLink("s")); }},
      {"zorb_api.Chat", "get_memory", "GetMemory", [](ZorbBackend& b) { return succeeds(b.sharing().getMemory({"x"})); }},
      {"zorb_api.Chat", "delete_memory", "DeleteMemory", [](ZorbBackend& b) { return succeeds(b.sharing().deleteMemory("x")); }},
      {"zorb_api.Chat", "get_suggestions", "GetSuggestions",
       [](ZorbBackend& b) { return succeeds(b.suggestions().getSuggestions("wea", 3, true)); }},
  };
}

}  // namespace zorb::backend::catalogue
