/*
 * Turns collected turn inputs into a backend request, opens the reply stream and lets the store
 * consume it. There are two paths: one adds a response to a conversation that has a server id, the
 * other creates a companion's conversation and must first wait for its id. Both build the request
 * the same way and keep a copy of what was sent on the user message and the reply. Their result
 * arrives only when the stream has been consumed or an earlier step has failed.
 */
#include "app/chat/reply_stream_starter.h"

#include <algorithm>
#include <limits>

#include "api/backend/streams/chat_request_conversion.h"
#include "api/backend/streams/reply_chunks.h"
#include "api/backend/zorb_backend_protocol.h"
#include "app/chat/chat_analytics.h"
#include "app/chat/chat_errors.h"
#include "app/chat/chat_view_model_host.h"
#include "app/chat/conversations_manager.h"
#include "app/chat/request_text.h"
#include "app/chat/user_state_source.h"
#include "app/models/text_utils.h"
#include "app/session/zorb_model.h"
#include "platform/foundation/json_document.h"
#include "platform/runtime/task_handle.h"

namespace zorb::chat {

using models::Composition;
using telemetry::LogLevel;

namespace {

// The placeholder text of a message that only carries files.
constexpr const char* kFilesOnlyPlaceholder = "What's this?";

// Blank text becomes the placeholder only if files come with it: "  " with one file gives "What's
// this?", while "  " alone is returned unchanged.
std::string messageTextWithFiles(const std::string& text, const std::vector<std::string>& fileIDs) {
  if (models::isBlank(text) && !fileIDs.empty()) return kFilesOnlyPlaceholder;
  return text;
}

// The image-generation limit as the wire's 32-bit count, clamped.
std::int32_t imageCount(std::int64_t limit) {
  // Clamping comes before the cast, which could otherwise wrap: -1 gives 0, and 3000000000 gives
  // 2147483647.
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(limit, 0, std::numeric_limits<std::int32_t>::max()));
}

// No time zone is applied; the year follows from the clock's own count of days.
int currentYear(const runtime::Clock& clock) {
  const auto days = std::chrono::floor<std::chrono::days>(clock.wallNow());
  return static_cast<int>(std::chrono::year_month_day(days).year());
}

// Touches the conversation, records the request on the user message and the
// reply, and puts the list back in its order.
void recordSentRequest(ConversationsManager& store, const std::string& conversationLocalID,
                       const std::string& userMessageLocalID, const std::string& replyLocalID,
                       const models::ChatRequest& request) {
  auto& edits = store.edits();
  edits.touchConversation(conversationLocalID);
  const models::AnyAddResponseRequest sent{request.toolOverrides, request.message.value_or("")};
  // An empty id means the turn has no user message to record on; the reply gets its record either
  // way.
  if (!userMessageLocalID.empty()) edits.setSentAddResponseRequest(conversationLocalID, userMessageLocalID, sent);
  edits.setSentAddResponseRequest(conversationLocalID, replyLocalID, sent);
  // Sorting comes after the touch, so the new order takes it into account.
  store.list().sortByRecency();
}

// The companion flag is passed in, not derived from in.companionID; both callers ask the host for
// it.
ConversationsManager::StreamTurn streamTurn(const ChatRequestInputs& in, bool isCompanionSelected) {
  ConversationsManager::StreamTurn turn;
  turn.conversationLocalID = in.conversationLocalID;
  turn.conversationID = in.conversationID;
  turn.userMessageLocalID = in.userMessageLocalID;
  turn.zorbMessageLocalID = in.replyLocalID;
  turn.imageLimit = in.imageLimit;
  turn.isCompanionSelected = isCompanionSelected;
  return turn;
}

// Runs a task whose outcome nobody reads.
runtime::Task<void> ignoreResult(runtime::Task<Result<void>> task) { (void)co_await std::move(task); }

}  // namespace

ReplyStreamStarter::ReplyStreamStarter(TurnServices services) : services_(std::move(services)) {}

models::ChatRequest ReplyStreamStarter::buildChatRequest(const ChatRequestInputs& in) const {
  auto& host = services_.host;
  const auto& user = *services_.user;
  models::ChatRequest request;
  request.conversationID = in.conversationID;
  // If sendsText is false the message stays unset, not empty; the records of sent requests then
  // store "" for it. Links are still taken from in.text below.
  if (in.sendsText) request.message = messageTextWithFiles(in.text, in.fileIDs);
  request.modelName = in.modelName;
  request.parentResponseID = in.parentResponseID;
  request.fileAttachments = in.fileIDs;
  request.webpageURLs = extractURLs(in.text);
  request.imageEditURI = in.imageEditURI;
  request.modelMode = in.modelMode;
  // A companion's turn never generates images.
  request.toolOverrides = in.companionID ? models::withImageGeneration(in.toolOverrides, false) : in.toolOverrides;
  request.disableMemory = host.mainStoreHasSelectedCompanion();
  request.forceConcise = parameterBool(host, "conversation", "force_concise", true);
  request.customPersonality = host.customPersonalityForRequest();
  // A companion turns off both this flag and the tool override above. Without one the flag is
  // true, while the override stays as the caller gave it.
  request.enableImageGeneration = !in.companionID;
  request.imageGenerationCount = imageCount(in.imageLimit);
  // An unknown birth year never meets the adult age.
  const bool adultAllowed =
      user.birthYear && birthYearMeetsMinimumAge(18, *user.birthYear, currentYear(services_.loop.clock()));
  // The setting alone is not enough: the birth year must be known and pass the age check too.
  request.enableNSFW = user.enableNSFWVoice && adultAllowed;
  request.isKidsMode = user.enableKidsMode;
  request.plumbexPreset = researchPreset(in.capability);
  request.isReasoning = in.capability == Composition::Properties::Capability::think;
  // An empty or non-object value leaves metadataJSON unset, so callers may pass an empty object
  // when they have nothing to add.
  if (in.metadata.is_object() && !in.metadata.empty()) request.metadataJSON = in.metadata.dump();
  request.companionID = in.companionID;
  return request;
}

runtime::Task<Result<void>> ReplyStreamStarter::start(ChatRequestInputs in) {
  auto self = shared_from_this();
  auto& host = services_.host;
  host.logEvent("grpc_add_response_start", nullptr, telemetry::trackersWithoutProductAnalytics());
  host.log("grpc_add_response_start", LogLevel::info);
  const auto request = buildChatRequest(in);
  host.log("AddResponseRequest: " + backend::addResponseSummary(request), LogLevel::important);
  auto opened = services_.backend()->replies().addResponse(request, in.conversationID, in.replyLocalID);
  // Returning before recordSentRequest means a request that could not be opened leaves no record
  // and does not reorder the list.
  if (!opened.ok()) co_return chatError(opened.error());

  auto& store = *services_.store;
  recordSentRequest(store, in.conversationLocalID, in.userMessageLocalID, in.replyLocalID, request);
  auto turn = streamTurn(in, host.mainStoreHasSelectedCompanion());
  auto chunks = chatChunkStream(std::move(opened).value());
  co_return co_await store.consumeResponseStream(std::move(turn), std::move(chunks));
}

runtime::Task<Result<void>> ReplyStreamStarter::startCompanionConversation(ChatRequestInputs in) {
  auto self = shared_from_this();
  auto& host = services_.host;
  auto& loop = services_.loop;
  host.turnSent();
  host.logEvent("grpc_create_conversation_and_respond_start", nullptr, telemetry::trackersWithoutProductAnalytics());
  host.log("grpc_create_conversation_and_respond_start", LogLevel::info);

  const models::ChatRequest request = buildChatRequest(in);
  host.log("CreateConversationAndRespondRequest: " + backend::createConversationSummary(request),
           LogLevel::important);
  auto opened = services_.backend()->replies().createConversationAndRespond(request);
  if (!opened.ok()) co_return chatError(opened.error());
  auto streams = std::move(opened).value();
  // Started before the first wait below, so the split runs alongside the readers of the
  // conversation, title and answer streams.
  runtime::spawnDetached(loop, std::move(streams.split));

  auto created = co_await streams.conversations.next();
  // The first item decides the turn. An ended stream counts as a success with nothing created, and
  // an error is passed on. Either way the answers are cancelled, as nobody will read them.
  if (!created) {
    streams.answers.cancel();
    co_return Result<void>();
  }
  if (!created->ok()) {
    streams.answers.cancel();
    co_return chatError(created->error());
  }
  const std::string conversationID = created->value();
  // Stored back into the inputs because streamTurn copies the id from there further down.
  in.conversationID = conversationID;

  auto& store = *services_.store;
  // As sent: image generation switched by the companion.
  const models::AnyAddResponseRequest sent{models::withImageGeneration(request.toolOverrides, !request.companionID),
                                           request.message.value_or("")};
  store.edits().setSentAddResponseRequest(in.conversationLocalID, in.userMessageLocalID, sent);
  store.edits().setSentAddResponseRequest(in.conversationLocalID, in.replyLocalID, sent);
  store.list().sortByRecency();
  // The last argument marks the conversation as not temporary; regenerate passes its own flag in
  // the same place.
  store.setEmptyConversationID(in.conversationLocalID, conversationID, false);
  // The title is applied on the side, so waiting for it does not hold up the answer. The wrapper
  // drops its result, and a failed title does not fail the turn.
  runtime::spawnDetached(loop, ignoreResult(store.applyGeneratedTitle(std::move(streams.titles),
                                                                      in.conversationLocalID)));

  auto& analytics = *services_.analytics;
  // Logged only now because the event needs the id the server has just assigned; a creation that
  // failed above is not counted as sent.
  analytics.logMessageSentEvent(in.event, in.composition, conversationID, std::string(models::modeKey(in.modelMode)),
                                in.modelName);
  foundation::Json properties = foundation::Json::object();
  properties["avatar_id"] = in.companionID.value_or("");
  analytics.event("companions_text_sent", properties);
  store.channels().announceCompanionConversationCreated(conversationID);

  auto turn = streamTurn(in, host.mainStoreHasSelectedCompanion());
  co_return co_await store.consumeCreateConversationStream(std::move(turn), chunkStreamOf(std::move(streams.answers)));
}

}  // namespace zorb::chat
