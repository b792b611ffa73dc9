/*
 * Takes a user's turn from the composer to a streaming reply. `sendComposition` cancels the
 * running reply and registers a task; its body picks the parent reply, calls `sendMessage` and
 * passes a failure to `handleSendError`. `sendMessage` shows the turn first and then goes through
 * credentials, uploads and, if needed, creating the conversation, before the stream starter takes
 * over. `TurnEditor` enters at `sendMessage` directly, so an edit gets neither the retry nor the
 * error handling here. After each wait, state is addressed by local id, since the store may have
 * changed.
 */
#include "app/chat/turn_sender.h"

#include "api/backend/zorb_backend_protocol.h"
#include "app/chat/chat_analytics.h"
#include "app/chat/chat_errors.h"
#include "app/chat/chat_request_inputs.h"
#include "app/chat/chat_view_model_host.h"
#include "app/chat/chat_composition_manager.h"
#include "app/chat/conversations_manager.h"
#include "app/chat/hub/chat_conversation_manager.h"
#include "app/chat/image_generation_settings.h"
#include "app/chat/reply_regenerator.h"
#include "app/chat/reply_stream_starter.h"
#include "app/chat/request_text.h"
#include "app/chat/turn_tasks.h"
#include "app/chat/user_state_source.h"
#include "app/models/text_utils.h"
#include "app/session/zorb_model.h"
#include "platform/foundation/json_document.h"
#include "platform/runtime/task_handle.h"

namespace zorb::chat {

using models::Composition;
using models::Message;
using telemetry::LogLevel;

namespace {

// How long a reply the server lost waits before it is asked for again.
constexpr auto kNotFoundRetryDelay = std::chrono::seconds(2);

}  // namespace

TurnSender::TurnSender(TurnServices services, std::shared_ptr<TurnTasks> tasks,
                       std::shared_ptr<ReplyStreamStarter> starter, std::shared_ptr<ReplyRegenerator> regenerator)
    : services_(std::move(services)),
      tasks_(std::move(tasks)),
      starter_(std::move(starter)),
      regenerator_(std::move(regenerator)) {}

// Static, with a weak pointer, so that a task waiting to start does not keep the sender alive;
// once locked, `self` holds it to the end of the turn.
runtime::Task<Result<void>> TurnSender::taskBody(std::weak_ptr<TurnSender> weak, models::Conversation sentInto,
                                                 Composition composition, std::optional<bool> showingTypeaheads) {
  auto self = weak.lock();
  if (!self) co_return Result<void>();
  auto& store = *self->services_.store;
  // The task starts on a later turn of the loop; a history page that came
  // in meanwhile may have replaced the list without the conversation. The
  // turn still goes into it, so that the conversation holding the reply is
  // the one whose task generates it.
  store.list().keepListed(sentInto);
  // Prefers the store's version, which may hold newer messages than the copy taken when the task
  // was registered.
  const models::Conversation conversation = store.list().conversation(sentInto.localID).value_or(sentInto);
  TurnContext turn;
  // Searches from the newest message back for a reply the server knows by id. With u1, r1 (id A),
  // u2, r2 (no id) the parent is r1 with A, because r2 could not be named as a parent in a
  // request. If none is found, the turn keeps its default parent fields.
  for (auto it = conversation.messages.rbegin(); it != conversation.messages.rend(); ++it) {
    if (it->responseID && it->sender == models::Sender::zorb) {
      turn.parentLocalID = it->localID;
      turn.parentResponseID = *it->responseID;
      break;
    }
  }
  turn.conversationLocalID = conversation.localID;
  turn.composition = std::move(composition);
  turn.showingTypeaheads = showingTypeaheads;
  turn.companionID = store.list().selectedCompanionID().value();
  turn.event = "chat_message_sent";
  // Passed as a copy, because the conversation's local id is needed again below if sending fails.
  auto sent = co_await self->sendMessage(turn);
  if (sent) co_return sent;
  co_return co_await self->handleSendError(turn.conversationLocalID, sent.error());
}

runtime::Task<void> TurnSender::sendComposition(Composition composition, std::optional<bool> showingTypeaheads) {
  services_.loop.assertCurrent();
  auto self = shared_from_this();
  // Awaited before the selection is read, so the composition goes into the conversation selected
  // when the cancellation is done.
  co_await tasks_->cancelSelectedConversationTask();
  std::weak_ptr<TurnSender> weak = self;
  auto& store = *services_.store;
  // The task is kept under the conversation the turn goes into: the one
  // selected now, or the fresh one that stands in for a selection that is
  // gone (a history page replaced the list), which the task keeps listed.
  models::Conversation sentInto = store.list().selectedConversation();
  // Copied out first because the next call moves `sentInto` into the lambda, and C++ does not fix
  // the order in which arguments are evaluated.
  const std::string localID = sentInto.localID;
  store.tasks().startGeneratingTask(localID, [weak, sentInto = std::move(sentInto),
                                              composition = std::move(composition), showingTypeaheads]() {
    return taskBody(weak, sentInto, composition, showingTypeaheads);
  });
}

runtime::Task<Result<void>> TurnSender::sendMessage(TurnContext turn) {
  auto self = shared_from_this();
  auto& loop = services_.loop;
  loop.assertCurrent();
  auto& host = services_.host;
  auto& store = *services_.store;
  auto& hub = *services_.hub;
  auto& user = *services_.user;
  // Refers to the turn held in this coroutine's frame, so it stays valid across the waits and
  // after the composer is cleared.
  const Composition& composition = turn.composition;
  host.logInputTime(turn.showingTypeaheads);
  // The flag lives on the hub, not on the turn. The model choice below reads it there, so a turn
  // without attachments can also get the vision model.
  if (!composition.attachments.empty()) hub.useVision = true;

  const auto& selected = user.selectedModel;
  // A requested capability wins if the model has a reasoning variant, then vision, then the normal
  // model. With a capability set, no reasoning variant and vision on, the vision model is used.
  // Name and mode are copied before the first wait, so picking another model during an upload does
  // not change this turn.
  std::string modelName = selected.normalModelIdentifier;
  if (composition.properties.capability && selected.reasoningModelIdentifier) {
    modelName = *selected.reasoningModelIdentifier;
  } else if (hub.useVision) {
    modelName = selected.visionModelIdentifier;
  }
  auto mode = selected.modelMode;
  // A selected companion overrides the choice above. Mode text that can't be parsed becomes
  // `unknown`, while a missing model name keeps the one already chosen.
  if (store.list().selectedCompanionID().value()) {
    mode = models::modeFromText(parameterString(host, "general", "companionship_model_mode", "fast"))
               .value_or(models::ZorbLanguageModelMode::unknown);
    modelName = parameterString(host, "general", "companionship_model_identifier", modelName);
  }

  const auto now = models::Date::now(loop.clock());
  Message sent;
  sent.localID = models::newUUIDString();
  sent.parentLocalID = turn.parentLocalID;
  sent.parentResponseID = turn.parentResponseID;
  sent.sender = models::Sender::user;
  sent.message = composition.text;
  sent.properties = composition.properties;
  sent.selectedModel = selected;
  sent.messageAttachments = composition.attachments;
  sent.state = Message::State::finished();
  sent.shouldAnimateAppearance = true;
  sent.isHydrated = true;
  Message reply;
  reply.localID = models::newUUIDString();
  // The reply hangs under the new user message, and that one under the turn's parent; the local
  // ids are made here so both can be linked before the server answers.
  reply.parentLocalID = sent.localID;
  reply.sender = models::Sender::zorb;
  reply.plumbexPreset = researchPreset(composition.properties.capability);
  reply.createTime = now;
  // `handleSendError` retries only a last reply that is still loading, so this state also marks
  // the reply as open.
  reply.state = Message::State::loading();
  reply.shouldAnimateAppearance = true;
  reply.isHydrated = true;

  // Added before any wait, so the user sees the turn at once. If a later step fails, both messages
  // are already in the store.
  store.edits().addTurn(turn.conversationLocalID, sent, reply);
  hub.sentUserMessage.send(sent);

  if (!tasks_->hasCredentials()) {
    auto waited = co_await tasks_->waitForHasCredentials();
    if (!waited) co_return waited.error();
  }

  std::optional<std::string> conversationID;
  std::size_t treeCount = 0;
  // Used just to read. The count includes the two messages added above: a new conversation gives 2
  // here, and one that already held a turn gives 4 or more.
  store.edits().updateConversation(turn.conversationLocalID, [&](const models::Conversation& c) {
    conversationID = c.conversationID;
    treeCount = c.messageTree.allMessages().size();
  });

  std::vector<std::string> fileIDs;
  std::optional<std::string> imageEditURI;
  if (!composition.attachments.empty()) {
    store.edits().setMessageLoadingState(turn.conversationLocalID, reply.localID,
                                         Message::State::LoadingState::uploadingFiles);
    auto ids = co_await host.fileAttachmentIDs(composition.attachments);
    if (!ids) co_return ids.error();
    // A turn cancelled during the upload ends as a success, so `handleSendError` does not run and
    // no request is made.
    if (co_await runtime::isCancelled()) co_return Result<void>();
    fileIDs = std::move(*ids);
    store.edits().setMessageLoadingState(turn.conversationLocalID, reply.localID,
                                         Message::State::LoadingState::normal);
    // Only a single attachment can be the image being edited. Its dimensions, when known, set the
    // reply's target aspect ratio; its key is passed on either way.
    if (composition.attachments.size() == 1 && composition.properties.isEditingImage && !fileIDs.empty()) {
      if (auto asset = host.assetWithRemoteID(fileIDs.front())) {
        if (asset->dimensions) {
          store.edits().setImageGenerationTargetAspectRatio(turn.conversationLocalID, reply.localID,
                                                            asset->dimensions->first, asset->dimensions->second);
        }
        imageEditURI = asset->remoteKey;
      }
    }
  }
  // Comes after the upload, so an upload that fails or is cancelled returns before the composer is
  // reset here. The request below reads the turn's own copy of the text.
  services_.composer->resetComposition();

  ChatRequestInputs in;
  in.conversationLocalID = turn.conversationLocalID;
  in.userMessageLocalID = sent.localID;
  in.replyLocalID = reply.localID;
  in.text = composition.text;
  in.fileIDs = fileIDs;
  in.imageEditURI = imageEditURI;
  in.modelName = modelName;
  in.modelMode = mode;
  in.parentResponseID = turn.parentResponseID;
  in.toolOverrides = composition.properties.toolOverrides;
  in.capability = composition.properties.capability;
  in.imageLimit = imageGenerationLimit(host, sent);
  in.metadata = lumoraModelOverrideMetadata(host).value_or(foundation::Json::object());
  in.composition = composition;
  in.event = turn.event;
  store.channels().trackLingerTime(reply);

  // No server id means that this is the conversation's first send. The combined companion route
  // hands over to the starter and returns, so the analytics, renaming and `turnSent` steps below
  // are not run for it.
  if (!conversationID) {
    if (turn.companionID && host.checkGate("ios_chat_companion_combined_api_enabled")) {
      in.companionID = store.list().selectedCompanionID().value();
      co_return co_await starter_->startCompanionConversation(std::move(in));
    }
    host.log("Creating conversation for a query of " + std::to_string(models::graphemeCount(composition.text)) +
                 " characters",
             LogLevel::info);
    // Read once before the wait, so the server's conversation and the store's record agree even if
    // the user switches the setting meanwhile.
    const bool temporary = hub.isTemporaryChat.value();
    auto created = co_await services_.session->calls().createConversation("normal", temporary);
    if (const auto* failure = session::failureOf(created)) co_return chatError(*failure);
    conversationID = created.value();
    // Ties the server id to the local conversation before the reply starts, so the next turn finds
    // it and does not create a second conversation.
    store.setEmptyConversationID(turn.conversationLocalID, *conversationID, temporary);
    user.lastConversationId = *conversationID;
  }
  in.conversationID = *conversationID;

  auto& analytics = *services_.analytics;
  analytics.logMessageSentEvent(turn.event, composition, in.conversationID, std::string(models::modeKey(mode)),
                                modelName);
  if (store.list().selectedCompanionID().value()) {
    foundation::Json properties = foundation::Json::object();
    properties["avatar_id"] = host.selectedCompanionCharacterID().value_or("unknown");
    analytics.event("companions_text_sent", properties);
  }
  // Exactly two messages means this was the first turn, the one that gives the conversation its
  // title. Spawned detached, so the reply does not wait for the rename.
  if (treeCount == 2) {
    runtime::spawnDetached(loop, renameConversationAfterCreation(composition, in.conversationID));
  }
  in.companionID = store.list().selectedCompanionID().value();
  // The line carries counts in place of the message, so the user's words stay out of the log.
  host.log("Sending using " + modelName + ": a message of " + std::to_string(models::graphemeCount(composition.text)) +
               " characters, file attachments: " + std::to_string(fileIDs.size()) +
               ", webpageURLs: " + std::to_string(extractURLs(composition.text).size()) +
               ", max image gen: " + std::to_string(in.imageLimit) + ", parent response ID: " + turn.parentResponseID,
           LogLevel::info);
  host.turnSent();
  co_return co_await starter_->start(std::move(in));
}

runtime::Task<Result<void>> TurnSender::handleSendError(std::string conversationLocalID, Error error) {
  auto& loop = services_.loop;
  loop.assertCurrent();
  auto self = shared_from_this();
  auto& host = services_.host;
  std::weak_ptr<TurnSender> weak = self;
  // Runs for each error that gets here, including those returned just below. It is queued on the
  // loop and holds the sender weakly, so it does nothing if the sender is gone by then.
  loop.async([weak] {
    if (auto sender = weak.lock()) sender->services_.composer->resetComposition();
  });
  if (!isResponseNotFound(error)) {
    const bool cancelled = co_await runtime::isCancelled();
    host.log(std::string("Send error (task-is-cancelled: ") + (cancelled ? "true" : "false") + "): " +
                 error.describe(),
             LogLevel::error);
    co_return error;
  }
  host.log("Received not found error!", LogLevel::error);
  auto& store = *services_.store;
  // A retry makes sense only while the trail still ends in a loading reply. If the conversation is
  // gone or has moved on, the error is dropped and the task ends as a success.
  auto conversation = store.list().conversation(conversationLocalID);
  if (!conversation || conversation->messages.empty()) co_return Result<void>();
  // Copied, because its local id is needed after the delay, when the store's list may have
  // changed.
  const Message last = conversation->messages.back();
  if (last.sender != models::Sender::zorb || !last.state.is(Message::State::Case::loading)) {
    co_return Result<void>();
  }
  // A sleep that fails, as on cancellation, ends the task with that error and without a retry.
  if (auto slept = co_await runtime::sleep(kNotFoundRetryDelay); !slept) co_return slept.error();
  bool retry = false;
  // The flag is tested and set in one update, which limits each reply to one retry. The first "not
  // found" finds it clear, sets it and retries; a second for the same message returns early and
  // leaves `retry` false.
  store.edits().updateMessage(conversationLocalID, last.localID, [&](Message& m) {
    if (m.isAutoRegenerated) return;
    m.isAutoRegenerated = true;
    retry = true;
  });
  if (retry) {
    host.log("Retrying with delay because of not found error. Only retrying once.", LogLevel::warning);
    services_.analytics->event("retry_when_not_found");
    regenerator_->regenerateResponse(last.localID, std::nullopt, RegenerateOptions::isAutoRegenerate());
  }
  // The task reports success even when a retry was started: the regeneration is not awaited here.
  co_return Result<void>();
}

runtime::Task<void> TurnSender::renameConversationAfterCreation(Composition composition, std::string conversationID) {
  services_.loop.assertCurrent();
  auto self = shared_from_this();
  std::string title = composition.text;
  // Counted in graphemes, so the cut never splits an emoji or an accented letter. A text of 50
  // stays whole; one of 51 becomes its first 50 plus "...".
  if (models::graphemeCount(title) > 50) title = models::graphemePrefix(title, 50) + "...";
  // Shown before the server is asked. If the rename fails, the local title stays and the failure
  // is only logged.
  services_.store->applyStreamedTitle(conversationID, title);
  auto renamed = co_await services_.backend()->conversations().updateConversation(conversationID, title);
  if (!renamed.ok()) {
    // The title is the user's own text: the line names the conversation only.
    services_.host.log("Failed to rename conversation after creation: '" + conversationID + "'", LogLevel::info);
  }
}

}  // namespace zorb::chat
