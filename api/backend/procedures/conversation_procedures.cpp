// The conversation procedures and attachment uploads.
#include "api/backend/procedures/conversation_procedures.h"

#include "api/backend/backend_channel.h"
#include "api/backend/conversions/conversation_conversion.h"
#include "api/backend/conversions/media_conversion.h"
#include "api/backend/procedures/call_conversion.h"
#include "api/schema/message_coding.h"
#include "google/protobuf/empty.pb.h"
#include "platform/foundation/json_document.h"
#include "zorb_api/chat_management.pb.h"
#include "zorb_api/chat_service.zorb.h"

namespace zorb::backend {

namespace {

using google::protobuf::Empty;

// Joins whole seconds and nanoseconds into one fractional Unix time: 10 seconds and 500000000
// nanos give 10.5. A timestamp the record does not carry reads as zero in protobuf and so becomes
// the start of 1970, which is why getConversationMetadata tests the creation time before
// converting it.
models::Date dateOf(const google::protobuf::Timestamp& t) {
  return models::Date::fromUnixSeconds(static_cast<double>(t.seconds()) + t.nanos() / 1e9);
}

// Converts replies in the order received. The result can be shorter than the input, so callers
// must not match messages to replies or requested ids by index.
std::vector<models::Message> messagesOf(const google::protobuf::RepeatedPtrField<zorb_api::Response>& responses,
                                        BackendContext& context, const ConversionHooks& hooks) {
  std::vector<models::Message> out;
  for (const auto& r : responses) {
    // A reply the conversion gives no message for is skipped, and the rest of the load carries on.
    if (auto m = messageFromResponse(r, true, context, hooks)) out.push_back(std::move(*m));
  }
  return out;
}

// A conversation with its messages: the record's id, title (as sent),
// starred flag, times and media types; the tree shows its current trail.
models::Conversation loadedConversation(const zorb_api::Conversation& record, bool starred,
                                        std::vector<models::Message> messages) {
  // starred comes from the caller, not from the record, because getConversation passes the
  // record's flag while cloneConversation passes false.
  models::Conversation::Fields f;
  f.conversationID = record.conversation_id();
  f.title = record.title();
  f.starred = starred;
  f.createTime = dateOf(record.create_time());
  f.modifyTime = dateOf(record.modify_time());
  f.mediaTypes.assign(record.media_types().begin(), record.media_types().end());
  // Copied out before f is moved. The order in which constructor arguments are evaluated is
  // unspecified, so reading f.createTime inside the call could read a moved-from object. The
  // dereference relies on createTime having been set a few lines earlier.
  const models::Date created = *f.createTime;
  return models::Conversation(std::move(f), std::move(messages), created);
}

// Shared by the listing, the search and the soft-deleted list, so all three convert a record
// through conversationFromWire. These conversations are built without messages, unlike those from
// loadedConversation.
std::vector<models::Conversation> listOf(const google::protobuf::RepeatedPtrField<zorb_api::Conversation>& records,
                                         bool keepMediaTypes) {
  std::vector<models::Conversation> out;
  for (const auto& r : records) {
    out.push_back(conversationFromWire(r));
    // Clears the entry just appended. The search passes false here; the other two callers keep the
    // media types.
    if (!keepMediaTypes) out.back().mediaTypes.clear();
  }
  return out;
}

// Formats ids for the failure text of loadResponses: the ids a and b become ["a", "b"], and an
// empty list becomes [].
std::string quotedList(const std::vector<std::string>& ids) {
  std::string out = "[";
  for (std::size_t i = 0; i < ids.size(); ++i) {
    // The separator goes before every id except the first, so no trailing comma needs removing.
    if (i) out += ", ";
    out += "\"" + ids[i] + "\"";
  }
  return out + "]";
}

// Ignores the reply's content: a call that reaches this converter has succeeded, and that is all
// the caller learns. Being a template, it can be handed to convertCall for Conversation and Empty
// replies alike.
template <class Resp>
CallOutcome<Done> done(const Resp&) {
  return ok(Done{});
}

}  // namespace

// The channel parameter is moved into channel_ first, so the later initialisers must read the
// member, not the emptied parameter. Members are initialised in the order the class declares them,
// so channel_ has to stay declared ahead of context_ and chat_.
ConversationProcedures::ConversationProcedures(std::shared_ptr<BackendChannel> channel, ConversionHooks hooks)
    : channel_(std::move(channel)),
      context_(channel_->context()),
      chat_(std::make_shared<zorb_api::ChatClient>(channel_->protocolClient())),
      hooks_(std::move(hooks)) {}

runtime::Task<CallOutcome<std::string>> ConversationProcedures::createConversation(std::string systemPromptName, bool temporary) {
  // The client pointer is copied to a local so that the lambda captures it and not this. The same
  // pattern is used by the other calls in this class: the request builder owns all it needs and
  // does not read the object when it runs.
  auto chat = chat_;
  return channel_->tracked<std::string>("create_conversation", [chat, systemPromptName, temporary](const rpc::Headers& h) {
    zorb_api::CreateConversationRequest request;
    request.set_system_prompt_name(systemPromptName);
    request.set_temporary(temporary);
    return convertCall<std::string>(chat->createConversation(request, h), [](const zorb_api::Conversation& c) {
      // Protobuf reads a missing string as empty, so a reply that arrives without an id is turned
      // into a failure here. Callers that get a success can rely on a non-empty id.
      if (c.conversation_id().empty()) {
        return failure<std::string>(emptyFieldError("create_conversation", "conversation_id"));
      }
      return ok(c.conversation_id());
    });
  });
}

// Makes two calls in turn, first the record and then its replies, and joins them into one
// conversation. Each is tracked under its own event name, and a failure of either ends the load
// with that call's error and no partial conversation.
runtime::Task<CallOutcome<models::Conversation>> ConversationProcedures::getConversation(std::string conversationID) {
  auto chat = chat_;
  // Each task is named before it is awaited: g++ 12 mishandles a lambda
  // temporary inside a co_await expression.
  auto recordTask = channel_->tracked<zorb_api::Conversation>("get_conversation", [chat, conversationID](const rpc::Headers& h) {
    zorb_api::GetConversationRequest request;
    request.set_conversation_id(conversationID);
    request.set_include_workspaces(false);
    request.set_include_task_result(false);
    // rpcCall hands back the reply message itself, where convertCall would map it. The raw record
    // is needed because the conversation can't be built until the replies have arrived too.
    return rpcCall(chat->getConversation(request, h));
  });
  auto record = co_await std::move(recordTask);
  // Returning here means the replies are not requested when the record could not be fetched.
  if (!record.ok()) co_return failure<models::Conversation>(record.error());
  auto listedTask = channel_->tracked<zorb_api::ListResponsesResponse>("list_responses", [chat, conversationID](const rpc::Headers& h) {
    zorb_api::ListResponsesRequest request;
    request.set_conversation_id(conversationID);
    request.set_include_threads(false);
    return rpcCall(chat->listResponses(request, h));
  });
  auto listed = co_await std::move(listedTask);
  if (!listed.ok()) co_return failure<models::Conversation>(listed.error());
  // A reference into record, which lives in the coroutine's frame until the function returns, so
  // it stays valid while the conversation is built.
  const zorb_api::Conversation& c = record.value();
  // A successful reply can still lack an id. It is refused so that no conversation with an empty
  // id reaches the caller.
  if (c.conversation_id().empty()) co_return failure<models::Conversation>(std::string("Invalid conversation"));
  co_return ok(loadedConversation(c, c.starred(), messagesOf(listed.value().responses(), *context_, hooks_)));
}

// Fetches one page. To go on, the caller passes the returned nextPageToken back as pageToken;
// nullopt asks for the first page.
runtime::Task<CallOutcome<ConversationPage>> ConversationProcedures::listConversations(
    int pageSize, std::optional<std::string> pageToken, std::optional<bool> starred) {
  auto chat = chat_;
  return channel_->tracked<ConversationPage>("list_conversations", [chat, pageSize, pageToken, starred](const rpc::Headers& h) {
    zorb_api::ListConversationsRequest request;
    request.set_page_size(pageSize);
    if (pageToken) request.set_page_token(*pageToken);
    // Three cases: true and false are both written into the request as the filter, while nullopt
    // leaves the field untouched.
    if (starred) request.set_filter_is_starred(*starred);
    return convertCall<ConversationPage>(chat->listConversations(request, h),
                                         [](const zorb_api::ListConversationsResponse& r) {
                                           ConversationPage page;
                                           page.conversations = listOf(r.conversations(), true);
                                           // The token is taken when the page holds at least one
                                           // conversation. An empty page therefore leaves
                                           // nextPageToken as nullopt, whatever token the reply
                                           // carries, and a loop that pages until nullopt stops
                                           // there. On a non-empty page the token is copied as it
                                           // is, so it can be present but empty.
                                           if (!r.conversations().empty()) page.nextPageToken = r.next_page_token();
                                           return ok(std::move(page));
                                         });
  });
}

// Uses the same remote call and the same event name as listConversations, so the two can't be told
// apart by event name alone.
runtime::Task<CallOutcome<std::vector<models::Conversation>>> ConversationProcedures::searchConversations(std::string query) {
  auto chat = chat_;
  auto ctx = context_;
  return channel_->tracked<std::vector<models::Conversation>>("list_conversations", [chat, ctx, query](const rpc::Headers& h) {
    zorb_api::ListConversationsRequest request;
    // One request of at most this page size is made and the reply's next-page token is not handed
    // on, so matches beyond the first page are not reachable through this method.
    request.set_page_size(60);
    request.set_search_query(query);
    return convertCall<std::vector<models::Conversation>>(
        chat->listConversations(request, h), [ctx, query](const zorb_api::ListConversationsResponse& r) {
          // No matches is logged at error level, yet the caller still receives a success with an
          // empty list. A caller must test for emptiness itself and not wait for a failure.
          if (r.conversations().empty()) {
            ctx->logLine("Failed to search conversations for " + query, foundation::LogLevel::error);
          }
          // Passing false strips the media types, so search results carry an empty list there even
          // when the record has some.
          return ok(listOf(r.conversations(), false));
        });
  });
}

// Sends the same request as the first half of getConversation but does not fetch the replies, so
// it costs one call.
runtime::Task<CallOutcome<models::ConversationMetadata>> ConversationProcedures::getConversationMetadata(std::string conversationID) {
  auto chat = chat_;
  return channel_->tracked<models::ConversationMetadata>("get_conversation", [chat, conversationID](const rpc::Headers& h) {
    zorb_api::GetConversationRequest request;
    request.set_conversation_id(conversationID);
    request.set_include_workspaces(false);
    request.set_include_task_result(false);
    return convertCall<models::ConversationMetadata>(
        chat->getConversation(request, h), [conversationID](const zorb_api::Conversation& c) {
          // The creation time serves as the test of a usable record. An absent timestamp and one
          // with zero seconds are both refused, and the nanoseconds are not looked at, so 0
          // seconds with 5 nanos fails as well. The failure text includes a dump of the reply.
          if (!c.has_create_time() || c.create_time().seconds() == 0) {
            return failure<models::ConversationMetadata>(
                std::string("Invalid getConversation response: ") + api::debugDescription(c));
          }
          models::ConversationMetadata m;
          // Taken from the request, not the reply, so the result is keyed by the id the caller
          // asked for.
          m.conversationId = conversationID;
          m.title = c.title();
          m.starred = c.starred();
          m.createTime = dateOf(c.create_time());
          // The modification time has no such test: if the record lacks it, this becomes the start
          // of 1970.
          m.modifyTime = dateOf(c.modify_time());
          m.systemPromptName = c.system_prompt_name();
          m.temporary = c.temporary();
          m.mediaTypes = std::vector<std::string>(c.media_types().begin(), c.media_types().end());
          return ok(std::move(m));
        });
  });
}

runtime::Task<CallOutcome<std::vector<models::Message>>> ConversationProcedures::loadResponses(std::string conversationID,
                                                                                    std::vector<std::string> ids) {
  // Locals are needed here because the lambdas below capture with [=]. Naming chat_, context_ or
  // hooks_ inside them would capture this instead, and tie the running call to the object's
  // lifetime.
  auto chat = chat_;
  auto ctx = context_;
  auto hooks = hooks_;
  return channel_->tracked<std::vector<models::Message>>("load_responses", [=](const rpc::Headers& h) {
    zorb_api::LoadResponsesRequest request;
    request.set_conversation_id(conversationID);
    // Ids are sent in the given order, and repeated ids are sent repeatedly.
    for (const auto& id : ids) request.add_response_ids(id);
    return convertCall<std::vector<models::Message>>(
        chat->loadResponses(request, h), [=](const zorb_api::LoadResponsesResponse& r) {
          // An empty reply is a failure, even when ids was empty too; the text then ends in []. A
          // reply whose entries all convert to nothing passes this test and gives a success with
          // an empty list.
          if (r.responses().empty()) {
            return failure<std::vector<models::Message>>("Could not get responses from " + quotedList(ids));
          }
          return ok(messagesOf(r.responses(), *ctx, hooks));
        });
  });
}

// Asks the backend for a title and returns it. This method does not store the title in any local
// conversation.
runtime::Task<CallOutcome<std::string>> ConversationProcedures::generateTitle(std::string conversationID,
                                                                   std::optional<std::string> leaf) {
  auto chat = chat_;
  return channel_->tracked<std::string>("generate_title", [chat, conversationID, leaf](const rpc::Headers& h) {
    zorb_api::GenerateTitleRequest request;
    request.set_conversation_id(conversationID);
    // A missing leaf is sent as an empty id.
    request.set_leaf_response_id(leaf.value_or(""));
    return convertCall<std::string>(chat->generateTitle(request, h), [](const zorb_api::GenerateTitleResponse& r) {
      // The caller gets a displayable title in every success, since an empty one is replaced by
      // this fixed word.
      return ok(r.new_title().empty() ? std::string("Conversation") : r.new_title());
    });
  });
}

// Changes the title and leaves the starred field unset. With nullopt the request holds just the
// id; an empty string is different, as it is set as the title.
runtime::Task<CallOutcome<Done>> ConversationProcedures::updateConversation(std::string conversationID,
                                                                 std::optional<std::string> title) {
  auto chat = chat_;
  return channel_->tracked<Done>("update_conversation", [chat, conversationID, title](const rpc::Headers& h) {
    zorb_api::UpdateConversationRequest request;
    request.set_conversation_id(conversationID);
    if (title) request.set_title(*title);
    return convertCall<Done>(chat->updateConversation(request, h), done<zorb_api::Conversation>);
  });
}

// The counterpart of updateConversation for the starred flag. It uses the same remote call and
// event name but does not set the title, so the two changes can be made independently.
runtime::Task<CallOutcome<Done>> ConversationProcedures::updateConversationFromStore(std::string conversationID, bool starred) {
  auto chat = chat_;
  return channel_->tracked<Done>("update_conversation", [chat, conversationID, starred](const rpc::Headers& h) {
    zorb_api::UpdateConversationRequest request;
    request.set_conversation_id(conversationID);
    request.set_starred(starred);
    return convertCall<Done>(chat->updateConversation(request, h), done<zorb_api::Conversation>);
  });
}

// Defines a method that sends one conversation id and expects an Empty reply. The parameter named
// client is the name of the function called on the chat client, not a client object, and Request
// is looked up in zorb_api. A call fits this macro if its request has set_conversation_id and its
// reply is Empty; anything else has to be written out, as softDeleteAllConversations is.
#define ZORB_CONVERSATION_ID_CALL(method, Request, client, event)                                \
  runtime::Task<CallOutcome<Done>> ConversationProcedures::method(std::string conversationID) {           \
    auto chat = chat_;                                                                          \
    return channel_->tracked<Done>(event, [chat, conversationID](const rpc::Headers& h) {                \
      zorb_api::Request request;                                                                \
      request.set_conversation_id(conversationID);                                              \
      return convertCall<Done>(chat->client(request, h), done<Empty>);                          \
    });                                                                                         \
  }

// For each use, the arguments are the method defined here, the request type, the client function
// and the event name. The method must also be declared in the class.
ZORB_CONVERSATION_ID_CALL(stopConversationInflightResponses, StopConversationInflightResponsesRequest,
                          stopConversationInflightResponses, "stop_conversation_inflight_responses")
ZORB_CONVERSATION_ID_CALL(softDeleteConversation, SoftDeleteConversationRequest, softDeleteConversation,
                          "soft_delete_conversation")
ZORB_CONVERSATION_ID_CALL(deleteConversation, DeleteConversationRequest, deleteConversation, "delete_conversation")
ZORB_CONVERSATION_ID_CALL(restoreSoftDeletedConversation, RestoreSoftDeletedConversationRequest,
                          restoreSoftDeletedConversation, "restore_soft_deleted_conversation")
#undef ZORB_CONVERSATION_ID_CALL

runtime::Task<CallOutcome<Done>> ConversationProcedures::softDeleteAllConversations() {
  // This request has no fields to fill, so a default-constructed one is sent.
  auto chat = chat_;
  return channel_->tracked<Done>("soft_delete_all_conversations", [chat](const rpc::Headers& h) {
    return convertCall<Done>(chat->softDeleteAllConversations(zorb_api::SoftDeleteAllConversationsRequest(), h),
                             done<Empty>);
  });
}

runtime::Task<CallOutcome<std::vector<models::Conversation>>> ConversationProcedures::listSoftDeletedConversations() {
  auto chat = chat_;
  return channel_->tracked<std::vector<models::Conversation>>("list_soft_deleted_conversation", [chat](const rpc::Headers& h) {
    zorb_api::ListSoftDeletedConversationsRequest request;
    // A single page is requested and no token is returned, so at most this many conversations are
    // asked for.
    request.set_page_size(100);
    return convertCall<std::vector<models::Conversation>>(
        chat->listSoftDeletedConversations(request, h),
        [](const zorb_api::ListSoftDeletedConversationsResponse& r) { return ok(listOf(r.conversations(), true)); });
  });
}

// The reply holds both the new conversation and its replies, so one call does what getConversation
// needs two for.
runtime::Task<CallOutcome<models::Conversation>> ConversationProcedures::cloneConversation(std::string shareLinkID) {
  auto chat = chat_;
  auto ctx = context_;
  auto hooks = hooks_;
  return channel_->tracked<models::Conversation>("clone_conversation", [=](const rpc::Headers& h) {
    zorb_api::CloneConversationRequest request;
    request.set_share_link_id(shareLinkID);
    return convertCall<models::Conversation>(
        chat->cloneConversation(request, h), [=](const zorb_api::CloneConversationResponse& r) {
          // Both an absent conversation and one without an id give the same failure text as in
          // getConversation.
          if (!r.has_conversation() || r.conversation().conversation_id().empty()) {
            return failure<models::Conversation>(std::string("Invalid conversation"));
          }
          // The starred flag is fixed to false, whatever the returned record says.
          return ok(loadedConversation(r.conversation(), false, messagesOf(r.responses(), *ctx, hooks)));
        });
  });
}

// Returns titles by conversation id, as the backend sent them and without the list conversion.
runtime::Task<CallOutcome<std::map<std::string, std::string>>> ConversationProcedures::getConversationsBatch(
    std::vector<std::string> ids) {
  using Titles = std::map<std::string, std::string>;
  // An empty request is answered with an empty map and no network call. This early return is why
  // the function is a coroutine.
  if (ids.empty()) co_return ok(Titles{});
  auto chat = chat_;
  auto task = channel_->tracked<Titles>("get_conversations_batch", [chat, ids](const rpc::Headers& h) {
    zorb_api::GetConversationsRequest request;
    for (const auto& id : ids) request.add_conversation_ids(id);
    request.set_include_workspaces(false);
    request.set_include_task_result(false);
    return convertCall<Titles>(chat->getConversations(request, h), [](const zorb_api::GetConversationsResponse& r) {
      Titles titles;
      // An id the backend leaves out is simply absent from the map: asking for a, b and c and
      // receiving a and c gives two entries. If an id appears twice in the reply, the later title
      // replaces the earlier one.
      for (const auto& c : r.conversations()) titles[c.conversation_id()] = c.title();
      return ok(std::move(titles));
    });
  });
  // The task is named first for the same g++ reason given in getConversation.
  co_return co_await std::move(task);
}

// Returns the backend's own metadata message unconverted; uploadAttachment turns it into the app's
// model. The is_lumora flag is also passed to the tracked call as an extra property, which
// separates the two kinds of upload sharing this event name.
runtime::Task<CallOutcome<zorb_api::FileMetadata>> ConversationProcedures::uploadFile(std::optional<std::string> fileName,
                                                                          std::optional<std::string> mimeType,
                                                                          std::string content, bool makePublic,
                                                                          bool isLumora) {
  auto chat = chat_;
  return channel_->tracked<zorb_api::FileMetadata>(
      "upload_file",
      [chat, fileName, mimeType, content = std::move(content), makePublic, isLumora](const rpc::Headers& h) {
        zorb_api::UploadFileRequest request;
        // A missing name or MIME type is sent as an empty string.
        request.set_file_name(fileName.value_or(std::string()));
        request.set_file_mime_type(mimeType.value_or(std::string()));
        // The bytes were moved into the lambda, but its captures are const, so this copies them
        // into the request. Both copies exist while the request does, which matters for large
        // files.
        request.set_content(content);
        request.set_make_public(makePublic);
        request.set_file_source(isLumora ? zorb_api_v2::LUMORA_SELF_UPLOAD_FILE_SOURCE
                                         : zorb_api_v2::SELF_UPLOAD_FILE_SOURCE);
        return rpcCall(chat->uploadFile(request, h));
      },
      std::make_shared<const foundation::Json>(foundation::Json{{"is_lumora", isLumora}}));
}

runtime::Task<CallOutcome<models::UploadedFile>> ConversationProcedures::uploadAttachment(
    std::optional<std::string> fileName, std::string mimeType, std::string content) {
  // All arguments are moved, so none of them may be used after this line.
  auto upload = uploadFile(std::move(fileName), std::move(mimeType), std::move(content), false, false);
  auto stored = co_await std::move(upload);
  if (!stored.ok()) co_return CallOutcome<models::UploadedFile>(stored.error());
  // Builds the converted file directly inside the outcome.
  co_return CallOutcome<models::UploadedFile>(std::in_place, uploadedFileFromWire(stored.value()));
}

}  // namespace zorb::backend
